#include "app/services/backup/merge_row.h"

#include <array>
#include <charconv>
#include <cmath>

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

} // namespace services
