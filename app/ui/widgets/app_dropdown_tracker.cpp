/*
 * Keeps one process-wide count without any locking, and the ordinary close lowers it through a
 * zero-delay timer on the application object.
 */
#include "app/ui/widgets/app_dropdown_tracker.h"

#include <QCoreApplication>
#include <QTimer>

namespace ui {

namespace {

int count = 0;

} // namespace

int AppDropdownTracker::openCount()
{
    return count;
}

void AppDropdownTracker::opened()
{
    ++count;
}

void AppDropdownTracker::closed()
{
    QTimer::singleShot(0, QCoreApplication::instance(), [] { --count; });
}

void AppDropdownTracker::closedNow()
{
    --count;
}

} // namespace ui
