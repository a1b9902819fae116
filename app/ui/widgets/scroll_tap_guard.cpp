/*
 * Stamps the clock's time whenever a watched scroll bar moves or its slider is released; blocked()
 * then compares the age of that stamp with quietTime.
 */
#include "app/ui/widgets/scroll_tap_guard.h"

#include <QAbstractScrollArea>
#include <QScrollBar>

namespace ui {

ScrollTapGuard::ScrollTapGuard(Clock clock, QObject* parent) : QObject(parent), clock_(std::move(clock)) {}

void ScrollTapGuard::watch(QAbstractScrollArea* list)
{
    watch(list->verticalScrollBar());
}

void ScrollTapGuard::watch(QScrollBar* bar)
{
    connect(bar, &QScrollBar::valueChanged, this, &ScrollTapGuard::noteScroll);
    connect(bar, &QScrollBar::sliderReleased, this, &ScrollTapGuard::noteScroll);
}

void ScrollTapGuard::noteScroll()
{
    lastScroll_ = clock_();
}

bool ScrollTapGuard::blocked() const
{
    // Without a stamp nothing is blocked; 299 ms after one still blocks, 300 does not.
    return lastScroll_ && lastScroll_->msecsTo(clock_()) < quietTime.count();
}

} // namespace ui

#include "moc_scroll_tap_guard.cpp"
