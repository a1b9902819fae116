#pragma once

#include "app/data/record.h"

#include <QDateTime>
#include <QString>

#include <optional>

// The text forms every document shares, so that dates, amounts and counts read alike in all of
// them.
namespace reports {

// The local date as "Mar 5, 2026", in English whatever the locale.
QString pdfDate(const QDateTime& when);
// A date read from a record map: a whole number is milliseconds since the epoch in local time;
// any other value gives none. A number beyond ±8,640,000,000,000,000 throws std::range_error.
std::optional<QDateTime> pdfDateFromJson(const data::Value& value);
// The text form of the value under key, trimmed; empty when absent.
QString recordText(const data::Record& record, const QString& key);
// "$1,234.56", "-$0.05": integer arithmetic only.
QString pdfMoney(qint64 cents);
// "1,234,567", "-1,234".
QString pdfInt(qint64 number);
// The product and its version: the creator of every document and part of its page header.
QString pdfAppLabel();
// A title made into the variable part of a file name: runs of characters other than ASCII
// letters, digits, ".", "_" and "-" become one "-", runs of "-" one "-", one "-" at either end
// goes, an empty result is "item", and the result is cut to 40 characters.
QString fileSafe(const QString& title);

} // namespace reports
