/*
 * Keeps each reminder as a pair of unit files, a service and a timer sharing one name, and has the
 * user's service manager act on them. Adding writes the files, then links, enables and starts;
 * removing goes the other way, from stopping down to deleting the files. No list is held in
 * memory: the folder's listing says which reminders there are, and their content is read back from
 * the files. The work that waits on the manager runs in static coroutines, while listing, reading
 * and the cleanup without a manager are plain blocking file calls.
 */
#include "app/platform/reminder_timers.h"

#include "app/diagnostics.h"
#include "app/platform/data_folder.h"
#include "app/platform/private_files.h"
#include "app/platform/reminder_launch.h"
#include "app/platform/user_service_manager.h"
#include "app/util/file_system_error.h"
#include "app/util/system_reason.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QScopeGuard>
#include <QStandardPaths>

#include <cerrno>
#include <exception>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace platform {

namespace {

const QString serviceSuffix = QStringLiteral(".service");
const QString timerSuffix = QStringLiteral(".timer");

// Writes the file open to the user alone. Its name says what it holds, so a file already there
// holds the same and is written over.
void writeUnitFile(const QString& path, const QByteArray& text)
{
    QFile file(path);
    // The permissions given to open count only when it creates the file, so setPermissions is
    // needed to narrow one that was already there. The flush brings a failed write, such as on a
    // full disk, to light here rather than at closing, where it would go unnoticed.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate, QFile::ReadOwner | QFile::WriteOwner)
        || !file.setPermissions(QFile::ReadOwner | QFile::WriteOwner) || file.write(text) != text.size()
        || !file.flush()) {
        // Taken before close, which clears the error text. The partial file is then deleted, so
        // that no truncated unit stays under a name that vouches for its content.
        const QString reason = file.errorString();
        file.close();
        QFile::remove(path);
        throw FileSystemError(
            QStringLiteral("Could not write %1: %2").arg(QDir::toNativeSeparators(path), reason).toStdString());
    }
}

// The content of the plain file at the path; none for anything else standing there (a link, a
// pipe whose open would wait for a writer for good, a device) or a file that cannot be read.
std::optional<QByteArray> readPlainFile(const QString& path)
{
    const QByteArray name = QFile::encodeName(path);
    struct stat standing = {};
    if (::lstat(name.constData(), &standing) != 0 || !S_ISREG(standing.st_mode))
        return std::nullopt;
    // Not blocking, and not through a link, in case something else took the file's place since.
    const int handle = ::open(name.constData(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW | O_NOCTTY | O_NONBLOCK);
    if (handle < 0)
        return std::nullopt;
    const auto closing = qScopeGuard([handle] { ::close(handle); });
    // Checks the opened file itself, since the path may have come to name something else after
    // lstat.
    if (::fstat(handle, &standing) != 0 || !S_ISREG(standing.st_mode))
        return std::nullopt;
    QByteArray text;
    char chunk[4096];
    for (;;) {
        const ssize_t read = ::read(handle, chunk, sizeof chunk);
        if (read == 0)
            return text;
        // An interrupted read (EINTR) passes both conditions and is tried again; any other error
        // drops what was read so far.
        if (read < 0 && errno != EINTR)
            return std::nullopt;
        if (read > 0)
            text.append(chunk, read);
    }
}

} // namespace

QString reminderFolder()
{
    // Empty when there is no data folder: makeFolder then throws, and names finds nothing.
    const QString data = dataFolder();
    return data.isEmpty() ? QString() : QDir(data).filePath(QStringLiteral("reminders"));
}

void ReminderTimers::makeFolder() const
{
    const char* const failed = "The folder of the reminders could not be made";
    if (folder_.isEmpty())
        throw FileSystemError(withReason(failed, QStringLiteral("there is no data folder")));
    QString reason;
    if (!ensurePrivateFolder(folder_, &reason))
        throw FileSystemError(withReason(failed, reason));
}

QCoro::Task<> ReminderTimers::add(ReminderUnits units) const
{
    // The coroutine gets a copy of this object, so the task does not depend on the caller keeping
    // the original alive while it is suspended.
    return addWith(*this, std::move(units));
}

QCoro::Task<> ReminderTimers::remove(QString name) const
{
    return removeWith(*this, std::move(name), Service::stop);
}

QCoro::Task<> ReminderTimers::removeEnding(QString name) const
{
    return removeWith(*this, std::move(name), Service::ending);
}

QCoro::Task<> ReminderTimers::addWith(ReminderTimers timers, ReminderUnits units)
{
    timers.makeFolder();
    const QString service = timers.filePath(units.serviceFile());
    const QString timer = timers.filePath(units.timerFile());
    writeUnitFile(service, units.service);
    writeUnitFile(timer, units.timer);
    const UserServiceManager manager(timers.bus_);
    // A catch block cannot contain co_await, so the failure is kept here and the units are taken
    // back after the block.
    std::exception_ptr failure;
    try {
        QCoro::Task<> enabling = manager.enable({timer, service});
        co_await enabling;
        // Only the timer is started; starting the service would show the reminder at once.
        QCoro::Task<> starting = manager.start(units.timerFile());
        co_await starting;
    } catch (...) {
        failure = std::current_exception();
    }
    if (!failure)
        co_return;
    try {
        QCoro::Task<> removing = removeWith(timers, units.name, Service::stop);
        co_await removing;
    } catch (...) {
        // A failed cleanup is only recorded, so that the caller gets the error that made the
        // adding fail.
        recordSwallowedFailure(QStringLiteral("taking back a reminder that could not be added"));
    }
    std::rethrow_exception(failure);
}

// The timer is stopped before the service, as it could otherwise elapse in between and start the
// service again. A refusal to stop or disable leaves by exception before the files are deleted, so
// names still lists the reminder and the removal can be repeated.
QCoro::Task<> ReminderTimers::removeWith(ReminderTimers timers, QString name, Service service)
{
    const UserServiceManager manager(timers.bus_);
    const QString timer = name + timerSuffix;
    const QString serviceName = name + serviceSuffix;
    QCoro::Task<> stoppingTimer = manager.stop(timer);
    co_await stoppingTimer;
    // With Service::ending the caller runs inside that service, and stopping it would have the
    // manager end the very process doing this removal.
    if (service == Service::stop) {
        QCoro::Task<> stoppingService = manager.stop(serviceName);
        co_await stoppingService;
    }
    try {
        QCoro::Task<> forgetting = manager.forgetState(timer);
        co_await forgetting;
    } catch (const ServiceManagerError& refusal) {
        // Only a small file of the manager's stays behind. The manager's answer says all there is
        // to say: no stack of the program's goes with it.
        DiagnosticLog::record(DiagnosticLog::typeName(refusal),
                              QString::fromUtf8(refusal.what())
                                  + QStringLiteral(" [passed over: having the service manager forget a reminder's last run]"),
                              QString());
    }
    QCoro::Task<> disabling = manager.disable({timer, serviceName});
    co_await disabling;
    QFile::remove(timers.filePath(timer));
    QFile::remove(timers.filePath(serviceName));
}

QStringList ReminderTimers::names() const
{
    QStringList found;
    if (folder_.isEmpty())
        return found;
    // QDir::System also lists pipes and dangling links, so that brokenNames can report them.
    for (const QString& file : QDir(folder_).entryList({reminderUnitPrefix + u'*'}, QDir::Files | QDir::System, QDir::Name)) {
        // The name is what stands before the first dot. For a name N, N.service and N.timer give N
        // once, while N.timer.bak also yields N but equals neither full file name and is passed
        // over.
        const QString name = file.section(u'.', 0, 0);
        if (reminderIdOfUnit(name) && (file == name + serviceSuffix || file == name + timerSuffix) && !found.contains(name))
            found << name;
    }
    return found;
}

std::optional<NotificationRequest> ReminderTimers::reminderOf(const QString& name) const
{
    // Units that cannot be read are no reminder of which anything can be told.
    const std::optional<QByteArray> service = readPlainFile(filePath(name + serviceSuffix));
    const std::optional<QByteArray> timer = service ? readPlainFile(filePath(name + timerSuffix)) : std::nullopt;
    if (!timer)
        return std::nullopt;
    // reminderOfUnits makes the units again from what it read and compares name and texts, so a
    // file edited by hand counts as no reminder.
    return reminderOfUnits(name, *service, *timer);
}

QStringList ReminderTimers::brokenNames() const
{
    QStringList broken = names();
    broken.removeIf([this](const QString& name) { return reminderOf(name).has_value(); });
    return broken;
}

void ReminderTimers::removeWithoutManager(const QString& folder)
{
    // The connection only satisfies the constructor: names and filePath, the methods used here,
    // never touch the bus.
    const ReminderTimers timers(QDBusConnection(QString()), folder);
    const QDir units(QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation)
                     + QStringLiteral("/systemd/user"));
    // The closing slash keeps a sibling folder from matching: a target in /a/reminders-old does
    // not start with /a/reminders/.
    const QString inFolder = QDir(folder).absolutePath() + u'/';
    for (const QString& name : timers.names()) {
        // The two unit links, and the one that enabling makes for the timer's
        // WantedBy=timers.target.
        for (const QString& link : {units.filePath(name + serviceSuffix), units.filePath(name + timerSuffix),
                                    units.filePath(QStringLiteral("timers.target.wants/") + name + timerSuffix)}) {
            const QFileInfo info(link);
            // A regular file, or a link that leads elsewhere, is left alone even if it bears a
            // reminder's name.
            if (info.isSymLink() && info.symLinkTarget().startsWith(inFolder))
                QFile::remove(link);
        }
        QFile::remove(timers.filePath(name + serviceSuffix));
        QFile::remove(timers.filePath(name + timerSuffix));
    }
}

QString ReminderTimers::filePath(const QString& name) const
{
    return QDir(folder_).filePath(name);
}

} // namespace platform
