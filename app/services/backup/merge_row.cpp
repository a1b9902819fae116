#include "app/services/backup/merge_row.h"

#include "app/data/app_database.h"
#include "app/data/date_time_value.h"
#include "app/data/row_errors.h"

#include <QHash>
#include <QSet>

#include <array>
#include <charconv>
#include <cmath>
#include <limits>

namespace services {

std::optional<SqlValue> MergeRow::value(const QString& column) const
{
    const qsizetype index = columns.indexOf(column);
    if (index < 0 || std::size_t(index) >= values.size())
        return std::nullopt;
    return values[std::size_t(index)];
}

MergeRow mergeRowAt(const TableRows& table, std::size_t index)
{
    return {table.columns, table.rows.at(index)};
}

namespace {

QString realText(double number)
{
    // An infinity has no whole-number text: it takes its shortest one, "inf" or "-inf", and the
    // merge refuses to write it like any value the program could not read back.
    if (std::isfinite(number) && number == std::round(number))
        return QString::number(number, 'f', 0);
    std::array<char, 64> buffer{};
    const auto result = std::to_chars(buffer.data(), buffer.data() + buffer.size(), number);
    return QString::fromLatin1(buffer.data(), result.ptr - buffer.data());
}

// The date-time columns of each table, by their SQL names.
bool holdsDateTimes(const QString& table, const QString& column)
{
    static const QHash<QString, QSet<QString>> columns = [] {
        QHash<QString, QSet<QString>> found;
        for (const data::TableDeclaration* declaration : data::AppDatabase::allTables()) {
            for (const data::Column& each : declaration->columns()) {
                if (each.kind == data::ColumnKind::DateTime)
                    found[declaration->sqlName()].insert(each.sqlName);
            }
        }
        return found;
    }();
    const auto found = columns.constFind(table);
    return found != columns.constEnd() && found->contains(column);
}

// The instant the stored text names as its UTC time in ISO-8601 text, to the whole millisecond the
// program keeps of an instant; none for a date alone (a day, in no zone) or a text that names no
// instant, each compared as written.
std::optional<QString> utcText(const QString& text)
{
    if (data::DateTimeValue::isDateOnly(text))
        return std::nullopt;
    try {
        const qint64 milliseconds = data::DateTimeValue::fromSql(text).millisecondsSinceEpoch();
        // The first microseconds the type holds have no whole millisecond within it.
        if (milliseconds < std::numeric_limits<qint64>::min() / 1000)
            return std::nullopt;
        return data::DateTimeValue::fromMillisecondsSinceEpoch(milliseconds, data::DateTimeValue::Zone::Utc).toSql();
    } catch (const data::FormatError&) {
        // Not recorded: a text that names no instant is compared as the text it is.
        return std::nullopt;
    }
}

} // namespace

QString mergeText(const std::optional<SqlValue>& value)
{
    if (!value)
        return {};
    struct Text {
        QString operator()(std::monostate) const { return {}; }
        QString operator()(qint64 number) const { return QString::number(number); }
        QString operator()(double number) const { return realText(number); }
        QString operator()(const QString& text) const { return text.trimmed(); }
        QString operator()(const QByteArray& bytes) const { return QString::fromUtf8(bytes).trimmed(); }
    };
    return std::visit(Text{}, *value);
}

QString mergeColumnText(const QString& table, const QString& column, const std::optional<SqlValue>& value)
{
    QString text = mergeText(value);
    if (text.isEmpty() || !holdsDateTimes(table, column))
        return text;
    return utcText(text).value_or(std::move(text));
}

bool sameMergeValue(const QString& table, const QString& column, const std::optional<SqlValue>& a,
                    const std::optional<SqlValue>& b)
{
    // The column's text follows from the merge text: equal merge texts need no more reading.
    const QString textA = mergeText(a);
    const QString textB = mergeText(b);
    return textA == textB || mergeColumnText(table, column, a) == mergeColumnText(table, column, b);
}

} // namespace services
