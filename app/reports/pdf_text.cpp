/*
 * Gives the reports their shared text forms: most functions pass to the common formatters, while
 * record values and file names get their own handling here. Absent values turn into nothing or
 * empty text, whereas a date out of range throws.
 */
#include "app/reports/pdf_text.h"

#include "app/app_version.h"
#include "app/util/value_format.h"

#include <QRegularExpression>

#include <stdexcept>

namespace reports {

namespace {

// The widest instant a date-time of a record may name, either side of the epoch.
constexpr qint64 maxEpochMilliseconds = 8'640'000'000'000'000;

} // namespace

QString pdfDate(const QDateTime& when)
{
    return formatDate(when);
}

std::optional<QDateTime> pdfDateFromJson(const data::Value& value)
{
    const std::optional<qint64> milliseconds = value.integer();
    if (!milliseconds)
        return std::nullopt;
    // Checked before the conversion, so QDateTime is never given a larger number. The limit equals
    // 100 million days of 86,400,000 milliseconds on either side of the epoch.
    if (*milliseconds > maxEpochMilliseconds || *milliseconds < -maxEpochMilliseconds)
        throw std::range_error("A date of the record lies outside the range of dates");
    const QDateTime when = QDateTime::fromMSecsSinceEpoch(*milliseconds, Qt::LocalTime);
    if (!when.isValid())
        throw std::range_error("A date of the record lies outside the range of dates");
    return when;
}

QString recordText(const data::Record& record, const QString& key)
{
    return record.value(key).toString().trimmed();
}

QString pdfMoney(qint64 cents)
{
    return formatMoneyCents(cents);
}

QString pdfInt(qint64 number)
{
    return formatInt(number);
}

QString pdfAppLabel()
{
    return (kProductName + u' ' + kAppVersion).trimmed();
}

// The order of the steps matters: "A - B" first becomes "A---B", since each space turns into a
// dash beside the one already there, and then "A-B".
QString fileSafe(const QString& title)
{
    static const QRegularExpression others(QStringLiteral("[^A-Za-z0-9._-]+"));
    static const QRegularExpression dashes(QStringLiteral("-+"));
    QString safe = title;
    safe.replace(others, QStringLiteral("-"));
    safe.replace(dashes, QStringLiteral("-"));
    // Runs are already collapsed, so at most one dash stands at either end and removing one is
    // enough.
    if (safe.startsWith(u'-'))
        safe.remove(0, 1);
    if (safe.endsWith(u'-'))
        safe.chop(1);
    if (safe.isEmpty())
        safe = QStringLiteral("item");
    // By now the text is plain ASCII, so the cut cannot split a character.
    return safe.left(40);
}

} // namespace reports
