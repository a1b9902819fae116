#include "app/platform/user_service_manager.h"

#include "app/platform/manager_job_watch.h"

#include <QCoroDBusPendingCall>
#include <QDBusConnectionInterface>
#include <QDBusArgument>
#include <QDBusMessage>
#include <QDBusMetaType>
#include <QDBusObjectPath>
#include <QDBusPendingCall>
#include <QDBusVariant>

namespace {

// A unit's property as the manager takes it when it makes a unit: its name and value.
struct UnitProperty {
    QString name;
    QDBusVariant value;
};
// The properties of a unit made with another (none are).
struct AuxiliaryUnit {
    QString name;
    QList<UnitProperty> properties;
};

QDBusArgument& operator<<(QDBusArgument& argument, const UnitProperty& property)
{
    argument.beginStructure();
    argument << property.name << property.value;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, UnitProperty& property)
{
    argument.beginStructure();
    argument >> property.name >> property.value;
    argument.endStructure();
    return argument;
}

QDBusArgument& operator<<(QDBusArgument& argument, const AuxiliaryUnit& unit)
{
    argument.beginStructure();
    argument << unit.name << unit.properties;
    argument.endStructure();
    return argument;
}

const QDBusArgument& operator>>(const QDBusArgument& argument, AuxiliaryUnit& unit)
{
    argument.beginStructure();
    argument >> unit.name >> unit.properties;
    argument.endStructure();
    return argument;
}

} // namespace

Q_DECLARE_METATYPE(UnitProperty)
Q_DECLARE_METATYPE(AuxiliaryUnit)

namespace platform {

namespace {

constexpr int managerCallTimeoutMs = 25'000;
// How long a call waits for the job it queued to end.
constexpr std::chrono::milliseconds jobPatience{25'000};
// The errors of a unit the manager does not know, or whose file is gone.
const QStringList unknownUnit{QStringLiteral("org.freedesktop.systemd1.NoSuchUnit"),
                              QStringLiteral("org.freedesktop.systemd1.LoadFailed")};
// The manager's answer to having a unit forget what it keeps when it keeps nothing.
const QString nothingToClean = QStringLiteral("org.freedesktop.systemd1.NothingToClean");

enum class Unknown { fault, allowed };

QCoro::Task<QDBusMessage> callManager(QDBusConnection bus, QString interface, QString method, QVariantList arguments,
                                      Unknown unknown, QStringList alsoAllowed = {})
{
    QDBusMessage message =
        QDBusMessage::createMethodCall(UserServiceManager::service, UserServiceManager::path, interface, method);
    message.setArguments(arguments);
    // A manager that does not run is not started for the call (some buses would try, in vain).
    message.setAutoStartService(false);
    QDBusPendingCall call = bus.asyncCall(message, managerCallTimeoutMs);
    co_await call;
    const QDBusMessage reply = call.reply();
    if (reply.type() == QDBusMessage::ErrorMessage
        && !(unknown == Unknown::allowed && unknownUnit.contains(reply.errorName()))
        && !alsoAllowed.contains(reply.errorName()))
        throw ServiceManagerError(
            QStringLiteral("The service manager refused %1: %2").arg(method, reply.errorMessage()).toStdString());
    co_return reply;
}

// Has the manager start or stop the unit, and waits until that job has ended: what the job does
// (a timer's last run written, a service stopped) is done when this returns.
QCoro::Task<> runJob(QDBusConnection bus, QString method, QString name, Unknown unknown)
{
    ManagerJobWatch watch(bus);
    QCoro::Task<QDBusMessage> asking =
        callManager(bus, UserServiceManager::interface, method, {name, QStringLiteral("replace")}, unknown);
    const QDBusMessage reply = co_await asking;
    if (reply.type() == QDBusMessage::ErrorMessage)
        co_return;
    const QString job = reply.arguments().value(0).value<QDBusObjectPath>().path();
    QCoro::Task<bool> ending = watch.ended(job, jobPatience);
    if (!co_await ending)
        throw ServiceManagerError(
            QStringLiteral("The service manager did not end the job of %1 %2 in time.").arg(method, name).toStdString());
}

} // namespace

bool UserServiceManager::present() const
{
    return bus_.isConnected() && bus_.interface() && bus_.interface()->isServiceRegistered(service).value();
}

QCoro::Task<QString> UserServiceManager::version() const
{
    QCoro::Task<QDBusMessage> asking = callManager(bus_, QStringLiteral("org.freedesktop.DBus.Properties"),
                                                   QStringLiteral("Get"), {interface, QStringLiteral("Version")},
                                                   Unknown::fault);
    const QDBusMessage reply = co_await asking;
    co_return reply.arguments().value(0).value<QDBusVariant>().variant().toString();
}

QCoro::Task<> UserServiceManager::enable(QStringList paths) const
{
    // Not for this boot alone, and replacing links of the same names.
    QCoro::Task<QDBusMessage> asking =
        callManager(bus_, interface, QStringLiteral("EnableUnitFiles"), {paths, false, true}, Unknown::fault);
    co_await asking;
}

QCoro::Task<> UserServiceManager::disable(QStringList names) const
{
    QCoro::Task<QDBusMessage> asking =
        callManager(bus_, interface, QStringLiteral("DisableUnitFiles"), {names, false}, Unknown::allowed);
    co_await asking;
}

QCoro::Task<> UserServiceManager::start(QString name) const
{
    return runJob(bus_, QStringLiteral("StartUnit"), std::move(name), Unknown::fault);
}

QCoro::Task<> UserServiceManager::stop(QString name) const
{
    return runJob(bus_, QStringLiteral("StopUnit"), std::move(name), Unknown::allowed);
}

QCoro::Task<> UserServiceManager::forgetState(QString name) const
{
    QCoro::Task<QDBusMessage> asking =
        callManager(bus_, interface, QStringLiteral("CleanUnit"), {name, QStringList{QStringLiteral("state")}},
                    Unknown::allowed, {nothingToClean});
    co_await asking;
}

QCoro::Task<> UserServiceManager::moveIntoScope(QString name, uint pid, QString description) const
{
    static const bool registered = [] {
        qDBusRegisterMetaType<QList<uint>>();
        qDBusRegisterMetaType<UnitProperty>();
        qDBusRegisterMetaType<QList<UnitProperty>>();
        qDBusRegisterMetaType<AuxiliaryUnit>();
        qDBusRegisterMetaType<QList<AuxiliaryUnit>>();
        return true;
    }();
    (void)registered;
    const QList<UnitProperty> properties{
        {QStringLiteral("PIDs"), QDBusVariant(QVariant::fromValue(QList<uint>{pid}))},
        {QStringLiteral("Description"), QDBusVariant(description)},
    };
    QCoro::Task<QDBusMessage> asking = callManager(
        bus_, interface, QStringLiteral("StartTransientUnit"),
        {name, QStringLiteral("fail"), QVariant::fromValue(properties), QVariant::fromValue(QList<AuxiliaryUnit>{})},
        Unknown::fault);
    co_await asking;
}

} // namespace platform
