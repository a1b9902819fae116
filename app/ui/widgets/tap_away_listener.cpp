/*
 * Watches the application's mouse events for a press and a release that both land in the content,
 * and calls the action when they lie close together. The press is kept in down_ until a release, a
 * cancelled touch or a lost grab in the content, or disabling, clears it.
 */
#include "app/ui/widgets/tap_away_listener.h"

#include <QApplication>
#include <QMouseEvent>

#include <cmath>

namespace ui {

TapAwayListener::TapAwayListener(QWidget* content, std::function<void()> onTapAway, QObject* parent)
    : QObject(parent), content_(content), onTapAway_(std::move(onTapAway))
{
    // Presses go to the widget under the pointer, so the listener watches them on their way
    // through the application and keeps those that land in the content.
    qApp->installEventFilter(this);
}

TapAwayListener::~TapAwayListener()
{
    qApp->removeEventFilter(this);
}

void TapAwayListener::setEnabled(bool enabled)
{
    enabled_ = enabled;
    if (!enabled_)
        down_.reset();
}

bool TapAwayListener::inContent(QObject* watched) const
{
    auto* widget = qobject_cast<QWidget*>(watched);
    // content_ turns null when the widget is destroyed, and nothing matches from then on.
    return widget && content_ && (widget == content_ || content_->isAncestorOf(widget));
}

bool TapAwayListener::eventFilter(QObject* watched, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (enabled_ && inContent(watched))
            down_ = static_cast<QMouseEvent*>(event)->globalPosition();
        break;
    case QEvent::MouseButtonRelease:
        if (down_ && inContent(watched)) {
            const QPointF from = *down_;
            // Cleared before the action runs, so code called from there finds no press pending.
            down_.reset();
            const QPointF to = static_cast<QMouseEvent*>(event)->globalPosition();
            // Moving 10 across and 10 down is about 14.1, a tap; exactly 18 is not.
            if (enabled_ && std::hypot(to.x() - from.x(), to.y() - from.y()) < tapSlop && onTapAway_)
                onTapAway_();
        }
        break;
    case QEvent::TouchCancel:
    case QEvent::UngrabMouse:
        if (inContent(watched))
            down_.reset();
        break;
    default:
        break;
    }
    return false;
}

} // namespace ui

#include "moc_tap_away_listener.cpp"
