/*
 * Answers whether the desktop looks dark or light, from the settings portal on the D-Bus session
 * bus or else from a palette taken at construction. The portal is asked once without blocking, and
 * its change signal is followed from then on. Both paths end in setPortal(), which emits changed()
 * when the stored preference differs. brightness() can be called before any reply: it goes by the
 * palette until there is a preference.
 */
#include "app/ui/shell/system_color_scheme.h"

#include <QApplication>
#include <QDBusConnection>
#include <QDBusMessage>
#include <QDBusPendingCallWatcher>
#include <QDBusPendingReply>
#include <QDBusVariant>

namespace ui {

namespace {

const QString portalService = QStringLiteral("org.freedesktop.portal.Desktop");
const QString portalPath = QStringLiteral("/org/freedesktop/portal/desktop");
const QString settingsInterface = QStringLiteral("org.freedesktop.portal.Settings");
const QString appearanceGroup = QStringLiteral("org.freedesktop.appearance");
const QString colorSchemeKey = QStringLiteral("color-scheme");

// The portal wraps the value in one or two variants, depending on its version.
QVariant unwrap(QVariant value)
{
    // A number in two wrappers takes two rounds; a plain one comes back untouched.
    while (value.canConvert<QDBusVariant>() && value.userType() == qMetaTypeId<QDBusVariant>())
        value = value.value<QDBusVariant>().variant();
    return value;
}

} // namespace

SystemColorScheme::SystemColorScheme(QObject* parent)
    : QObject(parent), platformPalette_(QApplication::palette())
{
    askPortal();
}

SystemColorScheme::SystemColorScheme(const QPalette& platformPalette, QObject* parent)
    : QObject(parent), platformPalette_(platformPalette)
{
}

std::optional<Brightness> SystemColorScheme::fromPortalValue(uint value)
{
    if (value == 1)
        return Brightness::dark;
    if (value == 2)
        return Brightness::light;
    // Any other value, 0 included, is no preference and leaves the choice to the palette.
    return std::nullopt;
}

Brightness SystemColorScheme::fromPalette(const QPalette& palette)
{
    // A window lightness of 30 under text of 220 is dark; equal values count as light.
    return palette.color(QPalette::Window).lightness() < palette.color(QPalette::WindowText).lightness()
               ? Brightness::dark
               : Brightness::light;
}

Brightness SystemColorScheme::brightness() const
{
    return portal_.value_or(fromPalette(platformPalette_));
}

void SystemColorScheme::askPortal()
{
    QDBusConnection bus = QDBusConnection::sessionBus();
    if (!bus.isConnected())
        return;
    // Connected before the question is sent, so a change made meanwhile is not missed.
    bus.connect(portalService, portalPath, settingsInterface, QStringLiteral("SettingChanged"), this,
                SLOT(onSettingChanged(QString, QString, QDBusVariant)));
    QDBusMessage call = QDBusMessage::createMethodCall(portalService, portalPath, settingsInterface,
                                                       QStringLiteral("Read"));
    call << appearanceGroup << colorSchemeKey;
    // Waits at most 3000 ms for the reply; as a child, the watcher goes with this object.
    auto* watcher = new QDBusPendingCallWatcher(bus.asyncCall(call, 3000), this);
    connect(watcher, &QDBusPendingCallWatcher::finished, this, [this](QDBusPendingCallWatcher* finished) {
        const QDBusPendingReply<QVariant> reply = *finished;
        finished->deleteLater();
        if (reply.isError())
            return;
        bool ok = false;
        const uint value = unwrap(reply.value()).toUInt(&ok);
        // An unreadable reply changes nothing, whereas an unreadable value in onSettingChanged()
        // clears the preference.
        if (ok)
            setPortal(fromPortalValue(value));
    });
}

void SystemColorScheme::onSettingChanged(const QString& group, const QString& key, const QDBusVariant& value)
{
    if (group != appearanceGroup || key != colorSchemeKey)
        return;
    bool ok = false;
    const uint scheme = unwrap(value.variant()).toUInt(&ok);
    setPortal(ok ? fromPortalValue(scheme) : std::nullopt);
}

void SystemColorScheme::setPortal(std::optional<Brightness> preference)
{
    // Two empty optionals are equal, so "no preference" at the start emits nothing.
    if (preference == portal_)
        return;
    portal_ = preference;
    emit changed();
}

} // namespace ui

#include "moc_system_color_scheme.cpp"
