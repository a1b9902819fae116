/*
 * Drives the application view as a host window would, checking when its frame callback fires, that
 * its entry arguments survive, and how window events change the lock state. The views come from
 * make(), which pairs a fresh key store in memory with the data home of the moment. Painting,
 * startup and channel calls finish on the Qt event loop, so the tests wait for a result with a
 * time limit, or for a short fixed time where nothing should happen.
 */
#include "app/app_view.h"

#include "app/platform/window_events.h"
#include "app/ui/shell/oxvale_app.h"
#include "support/data_home.h"
#include "support/memory_key_value_store.h"
#include "support/wait_for.h"

#include <QMainWindow>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// The application's view as a host embeds it: a key store in memory, the real encrypted database
// in a temporary data home.
class AppViewTest : public ::testing::Test {
protected:
    // The handler is set by a static call under a channel name, not on a view, so it is cleared
    // here lest it carry over to the next test.
    void TearDown() override { platform::MethodChannel::setMethodCallHandler(platform::windowEventsChannel, nullptr); }

    static std::unique_ptr<AppView> make(std::vector<std::string> arguments = {})
    {
        AppState::Options options;
        options.store = std::make_shared<MemoryKeyValueStore>();
        options.pinIterations = 1000;
        return AppView::create(QSize(800, 600), std::move(arguments), std::move(options));
    }

    DataHome home;
};

TEST_F(AppViewTest, frameCallback_runsOnceAfterTheViewsWindowHasPainted)
{
    QMainWindow window;
    auto view = make();
    ASSERT_TRUE(view);
    int calls = 0;
    view->callAfterNextFrame([&] { ++calls; });
    QTest::qWait(50);
    EXPECT_EQ(calls, 0) << "nothing is painted while the view is not shown";

    window.setCentralWidget(view->widget());
    window.show();
    EXPECT_TRUE(QTest::qWaitFor([&] { return calls == 1; }, 5000));
    // The resize brings another paint, which would raise the count to 2 if the callback stayed
    // registered after its first run.
    window.resize(700, 500);
    QTest::qWait(50);
    EXPECT_EQ(calls, 1) << "the callback runs once";

    // Asked for after the first frame, it waits for the next one.
    view->callAfterNextFrame([&] { ++calls; });
    window.resize(900, 600);
    EXPECT_TRUE(QTest::qWaitFor([&] { return calls == 2; }, 5000));
}

TEST_F(AppViewTest, view_keepsTheArgumentsAndStartsTheApplication)
{
    auto view = make({"one", ""});
    ASSERT_TRUE(view);
    EXPECT_EQ(view->entryArguments(), (std::vector<std::string>{"one", ""}));
    EXPECT_TRUE(QTest::qWaitFor([&] { return view->state().status() == AppStatus::needsPinSetup; }, 10000));
}

TEST_F(AppViewTest, windowEventsOnItsChannel_lockAsThePreferencesSay)
{
    // Each event is tried with only its own preference on, then with only the other one on, so a
    // mix-up of the two preferences fails.
    const struct {
        const char* event;
        bool lockOnMinimize;
        bool lockOnSessionLock;
        AppStatus expected;
    } cases[] = {
        {"minimized", true, false, AppStatus::locked},
        {"minimized", false, true, AppStatus::unlocked},
        {"sessionLocked", false, true, AppStatus::locked},
        {"sessionLocked", true, false, AppStatus::unlocked},
    };
    for (const auto& c : cases) {
        DataHome freshHome;
        auto view = make();
        ASSERT_TRUE(view);
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->state().status() == AppStatus::needsPinSetup; }, 10000));
        await(view->state().setInitialPin(QStringLiteral("2468")));
        await(view->state().setLockOnMinimize(c.lockOnMinimize));
        await(view->state().setLockOnSessionLock(c.lockOnSessionLock));
        // Starting from unlocked makes a later locked status the work of the event alone.
        ASSERT_EQ(view->state().status(), AppStatus::unlocked);

        view->openWindowEventChannel()->invokeMethod(QString::fromLatin1(c.event));
        QTest::qWait(20);
        EXPECT_EQ(view->state().status(), c.expected) << c.event << " " << c.lockOnMinimize << c.lockOnSessionLock;
        view.reset();
        // The connection of this view's database holds the file's lock until it is gone.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
