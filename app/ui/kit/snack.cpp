/*
 * Shows one message at a time in a bar floating over a window, and finds the host that should show
 * it. showSnack looks up the messenger, showSnackOn chooses the duration, and showMessage builds
 * the bar, starts its timer and places it. The timer, the close button, the action, a newer
 * message and a page change all end a message through clear. The host filters its window's events
 * so that the bar keeps its place as the window is resized.
 */
#include "app/ui/kit/snack.h"

#include "app/app_state.h"
#include "app/ui/kit/icons.h"
#include "app/ui/kit/theme.h"
#include "app/ui/shell/navigator.h"
#include "app/ui/unlocked_timer.h"

#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace ui {

namespace {

constexpr int barMaxWidth = 560;
constexpr int floatMargin = 16;

} // namespace

// The object name set here is the one messengerOf searches for. The host stays hidden while it has
// no bar.
SnackHost::SnackHost(QWidget* window) : QWidget(window), window_(window)
{
    setObjectName(QStringLiteral("snackHost"));
    window->installEventFilter(this);
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    hide();
}

// Defined here because deleting the timer needs the full type of UnlockedTimer, which the header
// only declares.
SnackHost::~SnackHost() = default;

void SnackHost::showMessage(const QString& message, const std::optional<QString>& actionLabel,
                            std::chrono::milliseconds duration, std::function<void()> onAction)
{
    clear();
    auto* bar = new QFrame(this);
    bar->setObjectName(QStringLiteral("snackBar"));
    auto* row = new QHBoxLayout(bar);
    row->setContentsMargins(16, 6, 8, 6);
    auto* text = new QLabel(message, bar);
    text->setObjectName(QStringLiteral("snackMessage"));
    text->setWordWrap(true);
    row->addWidget(text, 1);
    if (actionLabel) {
        auto* action = new QPushButton(*actionLabel, bar);
        action->setObjectName(QStringLiteral("snackAction"));
        // The message is cleared before the action runs, so that a message the action itself shows
        // is not cleared away.
        connect(action, &QPushButton::clicked, this, [this, onAction] {
            clear();
            if (onAction)
                onAction();
        });
        row->addWidget(action);
    }
    auto* close = new QToolButton(bar);
    close->setObjectName(QStringLiteral("snackClose"));
    close->setAccessibleName(QStringLiteral("Close"));
    close->setIcon(makeIcon(Icon::close, currentTheme().scheme.onInverseSurface));
    connect(close, &QToolButton::clicked, this, &SnackHost::clear);
    row->addWidget(close);
    layout()->addWidget(bar);
    bar_ = bar;
    duration_ = duration;
    AppState* state = AppState::of(this);
    timer_ = std::make_unique<UnlockedTimer>(state, duration, [this] { clear(); });
    // Comes after bar_ is set, as place does nothing without a bar.
    place();
    // Come while the lock screen is up, a message waits behind it, its time standing still, and
    // shows at the unlock (the root view shows the messenger again).
    setVisible(!state || state->status() != AppStatus::locked);
    raise();
}

// May be called with no message on display. The bar is deleted later, not at once, because the
// call may come from a click on one of its own buttons; bar_ is emptied right away so that
// hasMessage is already false.
void SnackHost::clear()
{
    timer_.reset();
    if (bar_) {
        bar_->hide();
        bar_->deleteLater();
        bar_ = nullptr;
    }
    hide();
}

QString SnackHost::message() const
{
    if (!bar_)
        return {};
    auto* text = bar_->findChild<QLabel*>(QStringLiteral("snackMessage"));
    return text ? text->text() : QString();
}

// Only watches: returning false lets the window handle its resize as usual.
bool SnackHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == window_ && event->type() == QEvent::Resize)
        place();
    return false;
}

void SnackHost::place()
{
    if (!window_ || !bar_)
        return;
    // A window 800 wide gives min(560, 768) = 560, starting at 120; one 400 wide gives 368,
    // starting at 16.
    const int width = std::min(barMaxWidth, window_->width() - 2 * floatMargin);
    // The wrapped text makes the height depend on the width; where the bar reports no such height,
    // its size hint serves.
    const int height = bar_->heightForWidth(width) > 0 ? bar_->heightForWidth(width) : bar_->sizeHint().height();
    setGeometry((window_->width() - width) / 2, window_->height() - height - floatMargin, width, height);
    raise();
}

// Handed out by reference so that the messenger can be set through it; the QPointer turns null by
// itself when the host is destroyed.
QPointer<SnackHost>& rootMessenger()
{
    static QPointer<SnackHost> messenger;
    return messenger;
}

SnackHost* messengerOf(const QWidget* context)
{
    if (context) {
        if (QWidget* window = context->window()) {
            if (auto* host = window->findChild<SnackHost*>(QStringLiteral("snackHost")))
                return host;
        }
    }
    return rootMessenger();
}

void showSnackOn(const QPointer<SnackHost>& messenger, const QString& message,
                 const std::optional<QString>& actionLabel, std::function<void()> onAction)
{
    if (!messenger)
        return;
    // The one action the application offers in a snack message is an undo.
    const auto duration = onAction ? SnackHost::undoDuration : SnackHost::shortDuration;
    // Only the presence of actionLabel counts, as the button reads the same whatever text is
    // passed. The duration follows onAction instead.
    messenger->showMessage(message, actionLabel ? std::optional(QStringLiteral("Undo")) : std::nullopt,
                           duration, std::move(onAction));
}

void showSnack(const QWidget* context, const QString& message, const std::optional<QString>& actionLabel,
               std::function<void()> onAction)
{
    showSnackOn(messengerOf(context), message, actionLabel, std::move(onAction));
}

SnackBarRouteObserver::SnackBarRouteObserver(Navigator* navigator, QObject* parent) : QObject(parent)
{
    // The messenger is looked up at each page change, so one set after this observer was made is
    // cleared too.
    connect(navigator, &Navigator::pageRouteChanged, this, [] {
        if (SnackHost* messenger = rootMessenger())
            messenger->clear();
    });
}

} // namespace ui

#include "moc_snack.cpp"
