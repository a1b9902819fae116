#pragma once

#include "app/util/clock.h"

#include <QDateTime>
#include <QObject>

#include <chrono>
#include <optional>

class QAbstractScrollArea;
class QScrollBar;

namespace ui {

// Remembers when a list last scrolled, so that the count controls on its rows can ignore a press
// that is really the end of a fling or a drag. One guard per list screen, living as long as it.
class ScrollTapGuard : public QObject {
    Q_OBJECT
public:
    static constexpr std::chrono::milliseconds quietTime{300};

    explicit ScrollTapGuard(Clock clock = systemClock(), QObject* parent = nullptr);

    // Follows the list's vertical scroll bar: every move and every release of it counts as a
    // scroll. Nothing is taken from the list.
    void watch(QAbstractScrollArea* list);
    void watch(QScrollBar* bar);
    // A scroll update or a scroll end seen now.
    void noteScroll();

    std::optional<QDateTime> lastScroll() const { return lastScroll_; }
    // True for less than quietTime after the last scroll.
    bool blocked() const;

private:
    Clock clock_;
    std::optional<QDateTime> lastScroll_;
};

} // namespace ui
