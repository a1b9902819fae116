/*
 * Turns left-button mouse events into taps and holds on rows. take() and hear() both begin a press
 * through start(), which notes the row, the position and the keys and may schedule the hold. A
 * release, a move too far, a double click, drop() or the hold itself leads to end(), which clears
 * the press, its timer and the application-wide filter together. At most one press is under way,
 * and handlers are called only after it has ended.
 */
#include "app/ui/widgets/row_presses.h"

#include "app/app_state.h"
#include "app/util/scheduler.h"

#include <QApplication>
#include <QMouseEvent>
#include <QWidget>

#include <utility>

namespace ui {

namespace {

const QMouseEvent* leftButton(const QEvent* event)
{
    const auto* mouse = static_cast<const QMouseEvent*>(event);
    return mouse->button() == Qt::LeftButton ? mouse : nullptr;
}

} // namespace

RowPresses::RowPresses(Handlers handlers, QObject* parent) : QObject(parent), handlers_(std::move(handlers)) {}

RowPresses::~RowPresses()
{
    end();
}

bool RowPresses::take(QWidget* on, QEvent* event)
{
    switch (event->type()) {
    case QEvent::MouseButtonPress:
        if (const QMouseEvent* mouse = leftButton(event)) {
            start(on, *mouse, false);
            return true;
        }
        return false;
    case QEvent::MouseMove:
        if (press_ && press_->on == on && wentAway(static_cast<const QMouseEvent&>(*event)))
            end();
        // Moves are never taken, so the widget goes on handling them itself.
        return false;
    case QEvent::MouseButtonDblClick:
        // Comes in place of the second press of a double click, which does nothing.
        if (!leftButton(event))
            return false;
        // With no press left, the release that follows is taken without a tap.
        end();
        return true;
    case QEvent::MouseButtonRelease: {
        const QMouseEvent* mouse = leftButton(event);
        if (!mouse)
            return false;
        if (!press_ || press_->on != on || press_->heard) {
            end();
            return true;
        }
        const Press press = *press_;
        // Worked out before end(), as wentAway() is false once press_ is cleared.
        const bool away = wentAway(*mouse);
        end();
        const QPoint at = mouse->position().toPoint();
        // The row is asked for again at the release, so a list that changed under a still pointer
        // gives no tap on a different row.
        if (away || !on->rect().contains(at) || handlers_.rowAt(on, at) != press.row || !handlers_.tapped)
            return true;
        // A copy: the tap may close the page, and this with it.
        const auto tapped = handlers_.tapped;
        tapped(press.row, press.modifiers);
        return true;
    }
    default:
        return false;
    }
}

void RowPresses::hear(QWidget* on, QEvent* event)
{
    if (event->type() != QEvent::MouseButtonPress)
        return;
    if (const QMouseEvent* mouse = leftButton(event))
        start(on, *mouse, true);
}

void RowPresses::drop()
{
    end();
}

QWidget* RowPresses::pressedOn() const
{
    return press_ ? press_->on.data() : nullptr;
}

void RowPresses::start(QWidget* on, const QMouseEvent& event, bool heard)
{
    // A press whose release never came is dropped here, with its timer and filter.
    end();
    press_ = Press{on, handlers_.rowAt(on, event.position().toPoint()), event.globalPosition().toPoint(),
                   event.modifiers(), heard};
    if (heard) {
        // The release may go to whatever lies under the pointer, in this window or another.
        qApp->installEventFilter(this);
        listening_ = true;
    }
    if (handlers_.mayHold && handlers_.mayHold(press_->row)) {
        QPointer<RowPresses> self(this);
        hold_ = schedulerFor(on).schedule(holdTime, [self] {
            if (self)
                self->holdTimeRanOut();
        });
    }
}

void RowPresses::end()
{
    press_.reset();
    hold_.reset();
    // The flag is cleared as it is read, so repeated calls to end() remove the filter once.
    if (std::exchange(listening_, false))
        qApp->removeEventFilter(this);
}

bool RowPresses::wentAway(const QMouseEvent& event) const
{
    // Across and down add up: 10 right and 8 down make 18, which is away; 10 and 7 are not.
    return press_ && (event.globalPosition().toPoint() - press_->global).manhattanLength() >= tapSlop;
}

void RowPresses::holdTimeRanOut()
{
    if (!press_)
        return;
    // Copied because end() destroys the press; ending first also means the coming release finds
    // none and makes no tap.
    const Row row = press_->row;
    end();
    if (const auto held = handlers_.held)
        held(row);
}

Scheduler& RowPresses::schedulerFor(QWidget* on)
{
    if (AppState* state = AppState::of(on))
        return state->scheduler();
    // Made at the first need and then kept for later presses.
    if (!ownTimers_)
        ownTimers_ = timerScheduler();
    return *ownTimers_;
}

bool RowPresses::eventFilter(QObject* watched, QEvent* event)
{
    // A heard press ends with the release of the button, or when the pointer goes away, wherever
    // the event goes.
    if (listening_) {
        const QEvent::Type type = event->type();
        if ((type == QEvent::MouseButtonRelease && leftButton(event)) ||
            (type == QEvent::MouseMove && wentAway(static_cast<const QMouseEvent&>(*event))))
            end();
    }
    // The event is only watched, so it still reaches its own widget.
    return QObject::eventFilter(watched, event);
}

} // namespace ui

#include "moc_row_presses.cpp"
