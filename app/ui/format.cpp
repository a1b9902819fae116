/*
 * Reads stored milliseconds as local date-times and decides from host and width whether the
 * desktop rail is used.
 */
#include "app/ui/format.h"

#include <cmath>

namespace ui {

std::optional<QDateTime> dateFromJson(const data::Value& value)
{
    const std::optional<qint64> milliseconds = value.integer();
    if (!milliseconds)
        return std::nullopt;
    QDateTime when = QDateTime::fromMSecsSinceEpoch(*milliseconds, Qt::LocalTime);
    if (!when.isValid())
        return std::nullopt;
    return when;
}

bool useDesktopRail(double width, const platform::HostCapabilities& host)
{
    constexpr double railWidth = 960;
    // A width of exactly 960 counts as wide enough.
    return host.isDesktop && !std::isnan(width) && width >= railWidth;
}

} // namespace ui
