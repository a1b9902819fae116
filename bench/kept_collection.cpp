/*
 * Prepares the common start of the window benches: a key store in a folder, a collection opened
 * behind the bench's PIN, and a program window taken past its lock. unlockedWindow waits for the
 * lock screen, so the collection must already have its PIN, which openKeptCollection sets on a new
 * one.
 */
#include "bench/kept_collection.h"

#include "app/app_view.h"
#include "app/ui/shell/oxvale_app.h"
#include "bench/file_key_store.h"
#include "bench/sweep_driver.h"
#include "bench/task_result.h"

#include <stdexcept>

namespace bench {

AppState::Options keptKeyOptions(const QString& folder)
{
    AppState::Options options;
    options.store = std::make_shared<FileKeyStore>(folder);
    return options;
}

bool openKeptCollection(AppState& state)
{
    // The state goes in as a parameter, not a capture: a coroutine's frame keeps its parameters,
    // while captures die with the temporary lambda.
    finished([](AppState* s) -> QCoro::Task<> {
        co_await s->init();
        // The PIN is only set here, never entered, so a collection still locked after init() makes
        // the function return false.
        if (s->status() == AppStatus::needsPinSetup)
            co_await s->setInitialPin(kBenchPin);
        co_await s->acknowledgeStartupNotice();
    }(&state));
    return state.status() == AppStatus::unlocked;
}

namespace sweep {

// Defined here because destroying the unique_ptr needs the complete AppView, which the header only
// forward-declares.
UnlockedWindow::UnlockedWindow() = default;
UnlockedWindow::~UnlockedWindow() = default;

std::unique_ptr<UnlockedWindow> unlockedWindow(int items, const QString& folder)
{
    auto shown = std::make_unique<UnlockedWindow>();
    shown->frame.resize(1280, 800);
    shown->view = AppView::create(shown->frame.size(), {}, keptKeyOptions(folder));
    if (!shown->view)
        throw std::runtime_error("the program did not start");
    shown->frame.setCentralWidget(shown->view->widget());
    shown->frame.show();
    Window& window = shown->window;
    window.view = shown->view.get();
    window.root = shown->view->root();
    window.pin = kBenchPin;
    window.items = items;
    waitUntil(QStringLiteral("the lock screen"), [&] { return window.root->screen() == ui::OxvaleApp::Screen::locked; });
    // The step is picked by position, so reordering sweepSteps() changes what runs here; the
    // window's fields are filled in before it.
    sweepSteps().front().run(window);
    return shown;
}

} // namespace sweep
} // namespace bench
