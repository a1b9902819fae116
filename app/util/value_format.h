#pragma once

#include <QDateTime>
#include <QString>
#include <QStringList>

// Shown values always use the fixed en_US forms, whatever the machine's locale.

// The date in local time as "Jan 6, 2025".
QString formatDate(const QDateTime& when);

// A whole number grouped in threes with commas: "12,345", "-1,000". Counts shown go through
// here, but for the texts that write theirs in plain digits (QString::number): the notifications
// badge, a home tile's count, "N days ago" and the like.
QString formatInt(qint64 number);
// A count and the word for what is counted, the singular for exactly one: "1 day",
// "27,500 entries".
QString formatCount(qint64 count, const QString& one, const QString& many);

// Whole cents as dollars: "$1,000,000.00", "-$0.50". Integer arithmetic only.
QString formatMoneyCents(qint64 cents);

// The text with its first character upper-cased.
QString capitalized(const QString& text);

// True when every white-space separated word of the query occurs in the text, ignoring case; an
// empty or blank query matches everything.
bool matchesWords(const QString& text, const QString& query);
// The words of a query as matchesWords looks for them: lower-cased, split at white space.
QStringList searchWords(const QString& query);
// True when every word occurs in the text, which is lower-cased already.
bool containsWords(const QString& lowerCaseText, const QStringList& words);

// The date as YYYY-MM-DD in the date-time's own time zone: the date part of exported file names.
QString fileDateStamp(const QDateTime& when);
// The same for the local time now.
QString fileDateStamp();
