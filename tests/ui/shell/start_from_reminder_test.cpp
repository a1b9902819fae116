#include "app/app_state.h"
#include "app/app_view.h"
#include "app/platform/systemd_timer_notifier.h"
#include "app/ui/screens/home/home_screen.h"
#include "app/ui/shell/navigator.h"
#include "app/ui/shell/oxvale_app.h"
#include "app/ui/widgets/pin_field.h"
#include "support/data_home.h"
#include "support/manual_scheduler.h"
#include "support/memory_key_value_store.h"
#include "support/service_manager_bus_test.h"
#include "support/temp_dir.h"
#include "support/wait_for.h"

#include <QLineEdit>
#include <QTest>
#include <gtest/gtest.h>

using Screen = ui::OxvaleApp::Screen;

namespace {

// The program started from an opened reminder while it was closed: the root view over the real
// encrypted collection, reminders through the service manager (a stand-in on a bus of its own),
// and the program's arguments those of an opened reminder.
class StartFromReminderTest : public ServiceManagerBusTest {
protected:
    void SetUp() override
    {
        ServiceManagerBusTest::SetUp();
        if (!ready())
            return;
        // An earlier start set the PIN.
        AppState first(AppState::Options{store, scheduler->clock(), scheduler, 1000, notifierFor({})});
        await(first.init());
        await(first.setInitialPin(QStringLiteral("2468")));
        await(first.acknowledgeStartupNotice());
    }
    void TearDown() override
    {
        view.reset();
        ServiceManagerBusTest::TearDown();
    }
    std::shared_ptr<platform::LocalNotifier> notifierFor(QStringList arguments)
    {
        return std::make_shared<platform::SystemdTimerNotifier>(bus, reminders.dir.path(),
                                                                QStringLiteral(QUELBROOK_PROGRAM), std::move(arguments),
                                                                scheduler->clock());
    }
    // Starts the program's view as the program does, and waits for its start-up.
    void startWith(QStringList arguments)
    {
        view = AppView::create(QSize(1000, 700), {},
                               AppState::Options{store, scheduler->clock(), scheduler, 1000, notifierFor(std::move(arguments))});
        ASSERT_NE(view, nullptr);
        root = view->root();
        view->widget()->show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->state().status() != AppStatus::loading; }, 10000));
    }
    void unlock()
    {
        ASSERT_EQ(root->screen(), Screen::locked) << "the collection opened without the PIN";
        ui::PinField* field = nullptr;
        for (auto* candidate : root->findChildren<ui::PinField*>())
            if (candidate->isVisible())
                field = candidate;
        ASSERT_NE(field, nullptr);
        QTest::keyClicks(field->lineEdit(), QStringLiteral("2468"));
        QTest::keyClick(field->lineEdit(), Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return root->screen() == Screen::unlocked; }, 10000));
    }
    ui::HomeScreen* home() const
    {
        return root->navigator() ? qobject_cast<ui::HomeScreen*>(root->navigator()->firstPage()) : nullptr;
    }

    DataHome data;
    TempDir reminders;
    std::shared_ptr<MemoryKeyValueStore> store = std::make_shared<MemoryKeyValueStore>();
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::unique_ptr<AppView> view;
    ui::OxvaleApp* root = nullptr;
};

// Started from a cleaning reminder: behind the lock, and after the PIN the notifications tab.
TEST_F(StartFromReminderTest, startedFromACleaningReminder_showsTheNotificationsTabAfterThePin)
{
    startWith({QStringLiteral("--opened-reminder"), QStringLiteral("cleaning")});
    unlock();
    ASSERT_NE(home(), nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return home()->selectedTab() == 1; }, 10000));
    EXPECT_EQ(view->state().pendingTab(), std::nullopt) << "asked once";
}

// Started from the backup reminder, or from anything else: the home screen as it opens.
TEST_F(StartFromReminderTest, startedFromTheBackupReminderOrPlainly_opensWhereItAlwaysOpens)
{
    for (const QStringList& arguments :
         {QStringList{QStringLiteral("--opened-reminder"), QStringLiteral("backup")}, QStringList{}}) {
        view.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        startWith(arguments);
        unlock();
        ASSERT_NE(home(), nullptr);
        QTest::qWait(200);
        EXPECT_EQ(home()->selectedTab(), 0) << arguments.join(u' ').toStdString();
    }
}

} // namespace
