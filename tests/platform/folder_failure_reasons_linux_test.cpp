// Where the program cannot make one of its folders or delete a file of its own, the error carries
// the system's reason for it, which the diagnostic log keeps, as a failed write's does.

#include "app/platform/data_folder.h"
#include "app/platform/reminder_timers.h"
#include "app/platform/reminder_units.h"
#include "app/platform/systemd_timer_notifier.h"
#include "app/services/backup/file_install.h"
#include "app/services/backup/old_exports.h"
#include "support/file_permissions_apply.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "support/wait_for.h"

#include <QDBusConnection>
#include <QFile>

#include <functional>

#include <gtest/gtest.h>

namespace {

// The text of the error the call ends in; empty when it ends well.
std::string failureOf(const std::function<void()>& call)
{
    try {
        call();
    } catch (const std::exception& error) {
        return error.what();
    }
    return {};
}

TEST(FolderFailureReasonsTest, aFolderThatCannotBeMade_orAFileThatCannotBeDeleted_failsWithTheSystemsReason)
{
    TempDir top;
    // Every folder asked for lies under a plain file.
    const QString file = top.path(QStringLiteral("a file"));
    QFile plain(file);
    ASSERT_TRUE(plain.open(QIODevice::WriteOnly));
    plain.close();
    const QString under = file + QStringLiteral("/folder");
    const QDBusConnection noBus{QString()};
    const platform::NotificationRequest request{1000, QStringLiteral("Title"), QStringLiteral("Body"),
                                                QStringLiteral("cleaning"), QDateTime::currentDateTimeUtc().addDays(1), {}};
    // An old export in a folder the user may not write to.
    const QString exports = top.path(QStringLiteral("exports"));
    ASSERT_TRUE(QDir().mkpath(exports));
    QFile old(QDir(exports).filePath(QStringLiteral("old.oxbackup")));
    ASSERT_TRUE(old.open(QIODevice::WriteOnly));
    old.close();
    ASSERT_TRUE(QFile::setPermissions(exports, QFile::ReadOwner | QFile::ExeOwner));

    const struct {
        const char* name;
        std::function<void()> call;
        const char* failure;
    } cases[] = {
        {"the data folder",
         [&] {
             const ScopedEnv dataHome("XDG_DATA_HOME", QFile::encodeName(file));
             platform::ensureDataFolder();
         },
         "The application data folder could not be created (Not a directory)"},
        {"the reminders' folder, as a reminder is added",
         [&] {
             const platform::ReminderTimers timers(noBus, under);
             await(timers.add(platform::reminderUnits(QStringLiteral("/opt/quelbrook/bin/quelbrook"), request)));
         },
         "The folder of the reminders could not be made (Not a directory)"},
        {"the reminders' folder, as the reminders start",
         [&] {
             platform::SystemdTimerNotifier notifier(noBus, under, QStringLiteral("/opt/quelbrook/bin/quelbrook"), {});
             await(notifier.initialize({}));
         },
         "The folder of the reminders could not be made (Not a directory)"},
        {"the attachment folder, as a restore's files are staged",
         [&] { services::stageFileInstall(under, {}, false); },
         "The attachment folder could not be created (Not a directory)"},
        {"an old export",
         [&] {
             const FilePermissionsApply asAnyUser;
             services::deleteOldFilesIn(exports, std::nullopt);
         },
         "An old export file could not be deleted (Permission denied)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(failureOf(c.call), c.failure) << c.name;
    ASSERT_TRUE(QFile::setPermissions(exports, QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner));
}

} // namespace
