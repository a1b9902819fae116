/*
 * Builds the root view over a shared AppState and gives a host the calls it needs to embed it:
 * size, native window, frame callback, native messages and fonts. The constructor sets the state's
 * start-up going as a detached task and then makes the view on that state, so the view must cope
 * with a state still starting. The root is kept in a QPointer because a host may destroy the
 * widget first, and the calls on it check for that.
 */
#include "app/app_view.h"

#include "app/app_state.h"
#include "app/diagnostics.h"
#include "app/platform/window_events.h"
#include "app/ui/kit/fonts.h"
#include "app/ui/shell/oxvale_app.h"

#include <QAbstractEventDispatcher>
#include <QApplication>
#include <QEvent>
#include <QTimer>

namespace {

// Waits for the first paint of any widget in one window, then runs a callback from the event
// loop, once the whole frame has been painted and shown.
class NextFrameWatcher : public QObject {
public:
    NextFrameWatcher(QWidget* view, std::function<void()> callback)
        : QObject(view), view_(view), callback_(std::move(callback))
    {
        // The filter sits on the application because a paint goes to whichever widget needs it,
        // not only to the view itself.
        qApp->installEventFilter(this);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override
    {
        if (event->type() != QEvent::Paint || fired_ || !view_ || !watched->isWidgetType()
            || static_cast<QWidget*>(watched)->window() != view_->window())
            return false;
        fired_ = true;
        qApp->removeEventFilter(this);
        // The zero timer puts the callback behind the paint now being delivered. The callback is
        // moved to a local first because it may destroy the view, and with it this watcher, its
        // child; nothing of the watcher is used after the call.
        QTimer::singleShot(0, this, [this] {
            const auto callback = std::move(callback_);
            deleteLater();
            if (callback)
                callback();
        });
        // False lets the paint go on to its widget.
        return false;
    }

private:
    QPointer<QWidget> view_;
    std::function<void()> callback_;
    bool fired_ = false;
};

// Starts the state; the state stays until its start-up has finished, also when the view that
// showed it has gone meanwhile.
QCoro::Task<> startUp(std::shared_ptr<AppState> state)
{
    co_await state->init();
}

} // namespace

AppView::AppView(QSize pixels, std::vector<std::string> arguments, AppState::Options options)
    : arguments_(std::move(arguments)), state_(std::make_shared<AppState>(std::move(options)))
{
    runDetached(startUp(state_));
    root_ = new ui::OxvaleApp(*state_);
    const qreal ratio = qApp->devicePixelRatio();
    // Physical pixels become the toolkit's logical ones: 1500 by 900 at a ratio of 1.5 gives 1000
    // by 600. At least 1 by 1 is kept, so a host that starts with an empty size still gets a view.
    root_->resize((QSizeF(pixels) / ratio).toSize().expandedTo(QSize(1, 1)));
}

std::unique_ptr<AppView> AppView::create(QSize pixels, std::vector<std::string> arguments,
                                         AppState::Options options)
{
    try {
        return std::unique_ptr<AppView>(new AppView(pixels, std::move(arguments), std::move(options)));
    } catch (...) {
        try {
            // Waiting here finishes the log entry before the caller sees null and perhaps ends the
            // program. A failure of the logging itself is dropped, so that no exception leaves
            // create().
            DiagnosticLog::record(std::current_exception(), DiagnosticLog::currentStack()).waitForFinished();
        } catch (...) {
        }
        return nullptr;
    }
}

AppView::~AppView()
{
    // The view goes before the state it shows.
    delete root_.data();
}

QWidget* AppView::widget() const
{
    return root_;
}

ui::OxvaleApp* AppView::root() const
{
    return root_;
}

WId AppView::nativeWindow() const
{
    return root_ ? root_->winId() : WId();
}

void AppView::callAfterNextFrame(std::function<void()> callback)
{
    if (root_)
        new NextFrameWatcher(root_, std::move(callback));
}

void AppView::forceRedraw()
{
    if (root_)
        root_->update();
}

bool AppView::takeHostWindowMessage(void* message, qintptr* result)
{
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    return dispatcher && dispatcher->filterNativeEvent(QByteArrayLiteral("windows_generic_MSG"), message, result);
}

void AppView::reloadSystemFonts()
{
    // The fonts are registered before the events go out, so that widgets measure their text with
    // the reloaded ones.
    ui::registerAppFonts();
    const auto widgets = QApplication::allWidgets();
    for (QWidget* widget : widgets) {
        QEvent changed(QEvent::ApplicationFontChange);
        QCoreApplication::sendEvent(widget, &changed);
    }
}

std::unique_ptr<platform::MethodChannel> AppView::openWindowEventChannel() const
{
    return std::make_unique<platform::MethodChannel>(platform::windowEventsChannel);
}
