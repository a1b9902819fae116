#pragma once

#include "app/data/record.h"
#include "app/platform/host_capabilities.h"

#include <QDateTime>
#include <QString>

#include <optional>

namespace ui {

// Shown values always use the fixed en_US forms, whatever the machine's locale.

// The date in local time as "Jan 6, 2025".
QString formatDate(const QDateTime& when);

// A whole number grouped in threes with commas: "12,345", "-1,000".
QString formatInt(qint64 number);

// Whole cents as dollars: "$1,000,000.00", "-$0.50". Integer arithmetic only.
QString formatMoneyCents(qint64 cents);

// A date read from a record map: a whole number is milliseconds since the epoch and gives that
// instant in local time; anything else (and an instant no date-time can hold) gives none.
std::optional<QDateTime> dateFromJson(const data::Value& value);

// The text with its first character upper-cased.
QString capitalized(const QString& text);

// True when every white-space separated word of the query occurs in the text, ignoring case; an
// empty or blank query matches everything.
bool matchesWords(const QString& text, const QString& query);

// The date as YYYY-MM-DD in the date-time's own time zone: the date part of exported file names.
QString fileDateStamp(const QDateTime& when);
// The same for the local time now.
QString fileDateStamp();

// True when the host offers the desktop layout and the window is at least 960 logical pixels wide;
// false for a width that is not a number.
bool useDesktopRail(double width, const platform::HostCapabilities& host = platform::hostCapabilities());

} // namespace ui
