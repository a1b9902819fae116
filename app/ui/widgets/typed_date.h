#pragma once

#include <QDate>
#include <QDateTime>
#include <QString>

#include <optional>

// Dates typed month first, as MM/DD/YYYY or the eight digits MMDDYYYY, and held at 12:00 local
// time of their day. Days are compared by calendar day only. The typed year 0 stands for the
// year before 1 (the calendar has no year 0 of its own) and is written back as 0000.
namespace ui {

// The first and last day a date field accepts when it is given no bounds: 1 January 1800 and
// 31 December of the year after the current one (read at each call).
QDateTime defaultFirstDate();
QDateTime defaultLastDate();

// The day at 12:00 local time.
QDateTime atLocalNoon(const QDate& day);
// The digits of the text read as MMDDYYYY: none unless exactly eight digits make a real day.
std::optional<QDateTime> parseTypedDate(const QString& text);
// "MM/DD/YYYY", every part zero-padded.
QString typedDate(const QDateTime& date);
// What is wrong with the typed text, or none: no digits is no error; one to seven digits is an
// error only when the entry is complete; eight or more must make a real day within first..last.
std::optional<QString> typedDateError(const QString& text, const QDateTime& first, const QDateTime& last,
                                      bool complete = true);
// The sentence for eight digits that make no real day.
QString notRealDateMessage();
// Both none, or the same calendar day.
bool sameDay(const std::optional<QDateTime>& a, const std::optional<QDateTime>& b);

// The text a date box shows after an edit from oldText to newText: the digits only (at most
// eight), a "/" after the second and fourth digit when more follow or while typing forward;
// a deletion that removed only a slash takes the digit before it too.
QString slashFormat(const QString& oldText, const QString& newText);

} // namespace ui
