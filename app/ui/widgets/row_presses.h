#pragma once

#include <QObject>
#include <QPoint>
#include <QPointer>
#include <QVariant>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

class QEvent;
class QMouseEvent;
class QWidget;
class ScheduledCall;
class Scheduler;

namespace ui {

// What a press of the left button becomes on the rows of a list or the tiles of a grid: the one
// press handling of the item list, the item picker and the home grid. Its owner names the row
// under a point by a value of its own (rowAt; an invalid one off every row), and passes the
// events of the widgets it watches to take() or hear() from its event filter.
// - A tap: a release on the row of the press, the pointer never having gone tapSlop away. It
//   carries the keys held at the press (Ctrl+click).
// - A hold: the button held down holdTime without going tapSlop away, where mayHold lets one
//   start at the press; the release that ends it does nothing more.
// - A double click is one tap: its second press, and that press's release, do nothing.
// - A press that goes tapSlop away (a scroll, a drag), or ends off its row, in another widget or
//   in another window, is neither; drop() makes the press under way neither (it became a drag).
// The hold is timed on the application's scheduler (that of AppState::of the widget pressed), or
// on timers of its own outside the application.
class RowPresses : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds holdTime{500};
    // Manhattan length, in logical pixels.
    static constexpr int tapSlop = 18;

    // A row, as its owner names it; invalid for the widget itself, off every row. Rows are told
    // apart by QVariant's equality.
    using Row = QVariant;
    struct Handlers {
        std::function<Row(QWidget* on, QPoint at)> rowAt;
        // Asked at each press; none: no press is held.
        std::function<bool(const Row& row)> mayHold;
        std::function<void(const Row& row)> held;
        std::function<void(const Row& row, Qt::KeyboardModifiers modifiers)> tapped;
    };

    explicit RowPresses(Handlers handlers, QObject* parent = nullptr);
    ~RowPresses() override;

    // An event of a widget whose presses are the rows' (a list's view, a tile): the widget's own
    // handling sees none of its left presses, double clicks and releases (true: taken).
    bool take(QWidget* on, QEvent* event);
    // An event of a widget whose presses go on as they would (the free space of a list): a press
    // there is held only; a tap there is for what takes its release, which is heard wherever it
    // goes.
    void hear(QWidget* on, QEvent* event);
    // The press under way becomes neither a tap nor a hold.
    void drop();
    // The widget of the press under way, while it may still become a tap or a hold.
    QWidget* pressedOn() const;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    struct Press {
        QPointer<QWidget> on;
        Row row;
        QPoint global;
        Qt::KeyboardModifiers modifiers;
        bool heard = false;
    };
    void start(QWidget* on, const QMouseEvent& event, bool heard);
    void end();
    bool wentAway(const QMouseEvent& event) const;
    void holdTimeRanOut();
    Scheduler& schedulerFor(QWidget* on);

    Handlers handlers_;
    std::optional<Press> press_;
    std::unique_ptr<ScheduledCall> hold_;
    std::shared_ptr<Scheduler> ownTimers_;
    bool listening_ = false;
};

} // namespace ui
