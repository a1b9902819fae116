/*
 * Checks that three pages refuse to turn reminders on, each with the same full sentence, when the
 * program's path holds an apostrophe. The fixture replaces its app state with one whose notifier
 * is a real systemd timer notifier given such a path, then sets a PIN so that the state is
 * unlocked. A single test runs through a table of pages: it opens the page, clicks its control,
 * compares the message shown, and checks that neither reminder setting was switched on.
 */
#include "app/platform/systemd_timer_notifier.h"
#include "app/ui/screens/backup/backup_screen.h"
#include "app/ui/screens/home/notifications_screen.h"
#include "app/ui/screens/settings/settings_screen.h"
#include "ui/screens/secondary_screen_fixture.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDBusConnection>

#include <functional>

namespace {

// The program lies in a folder from which the user's service manager runs nothing: each place
// where reminders are turned on said only that notifications could not be turned on. It says why,
// naming the folder, and so what to do.
class RemindersRefusedTest : public SecondaryScreenFixture {
protected:
    RemindersRefusedTest()
    {
        // Replaced in the constructor, which runs before SetUp, so that whatever is done from
        // SetUp on meets this notifier.
        state = std::make_unique<AppState>(AppState::Options{
            store, scheduler->clock(), scheduler, 1000,
            std::make_shared<platform::SystemdTimerNotifier>(QDBusConnection::sessionBus(),
                                                             home.appFile(QStringLiteral("reminders")), program,
                                                             QStringList(), scheduler->clock())});
    }

    void SetUp() override
    {
        SecondaryScreenFixture::SetUp();
        // A skip in the base SetUp returns from that function alone, so it has to be asked for
        // here before the PIN is set.
        if (IsSkipped())
            return;
        // Unlocked, as a user who turns reminders on is.
        await(state->setInitialPin(QStringLiteral("2468")));
        ASSERT_EQ(state->status(), AppStatus::unlocked);
    }

    static inline const QString program = QStringLiteral("/home/jo/Jo's apps/quelbrook");
};

TEST_F(RemindersRefusedTest, eachPlaceThatTurnsRemindersOn_saysWhyNamingTheProgramsFolder)
{
    const QString sentence =
        QStringLiteral("Reminders cannot be set while Quelbrook lies at %1: the service manager runs no program whose "
                       "path holds a quotation mark, an apostrophe or a backslash. Move Quelbrook to another folder "
                       "to have reminders.")
            .arg(program);
    const struct {
        const char* name;
        std::function<QWidget*()> open;
        const char* control;
    } cases[] = {
        {"the settings' reminder switch", [this] { return open<ui::SettingsScreen>(*state); }, "cleaning-reminders-row"},
        {"the notifications' Turn on", [this] { return open<ui::NotificationsScreen>(*state); }, "reminders-turn-on"},
        {"the backup page's notification switch", [this] { return open<ui::BackupScreen>(); }, "backup-notify"},
    };
    for (const auto& c : cases) {
        QWidget* screen = c.open();
        QAbstractButton* control = nullptr;
        // The click has to wait until the control is enabled, because click() on a disabled button
        // does nothing.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                control = screen->findChild<QAbstractButton*>(QString::fromLatin1(c.control));
                return control && control->isVisible() && control->isEnabled();
            },
            5000))
            << c.name;
        control->click();
        EXPECT_EQ(awaitSnack().toStdString(), sentence.toStdString()) << c.name;
        // The cases expect the same sentence, so a message left over from this one could let the
        // next one pass.
        snacks.clear();
        EXPECT_FALSE(state->cleaningRemindersEnabled()) << c.name;
        EXPECT_FALSE(state->backupNotify()) << c.name;
        navigator.pop();
    }
}

} // namespace
