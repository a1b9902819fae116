#pragma once

#include "app/data/record.h"
#include "app/platform/host_capabilities.h"
#include "app/util/value_format.h"

#include <QDateTime>

#include <optional>

namespace ui {

// A date read from a record map: a whole number is milliseconds since the epoch and gives that
// instant in local time; anything else (and an instant no date-time can hold) gives none.
std::optional<QDateTime> dateFromJson(const data::Value& value);

// True when the host offers the desktop layout and the window is at least 960 logical pixels wide;
// false for a width that is not a number.
bool useDesktopRail(double width, const platform::HostCapabilities& host = platform::hostCapabilities());

} // namespace ui
