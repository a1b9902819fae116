/*
 * Holds one table row as a list of values in column order and converts it between a query's stored
 * values, the record map with times as milliseconds, and columns by SQL name. Reading from a
 * statement and reading from a map both bring values to the column's kind or throw, and both end
 * in the constructor, which checks the result once more. A row keeps a pointer to its table
 * declaration, which must outlive it, and finds a value through its key's position there.
 */
#include "app/data/row.h"

#include "app/data/row_errors.h"
#include "app/data/statement.h"
#include "app/util/errors.h"

#include <QHash>
#include <QHashFunctions>

namespace data {

namespace {

QString kindName(ColumnKind kind)
{
    switch (kind) {
    case ColumnKind::Text: return QStringLiteral("a text");
    case ColumnKind::Integer: return QStringLiteral("a whole number");
    case ColumnKind::Boolean: return QStringLiteral("true or false");
    case ColumnKind::DateTime: return QStringLiteral("a date and time");
    }
    return {};
}

std::string fieldMessage(const TableDeclaration& table, const Column& column, const QString& what)
{
    return (table.rowClassName() + u'.' + column.key + u' ' + what).toStdString();
}

// The real's whole part, or none when it has none in range (an infinity, NaN, or a magnitude of
// 2^63 and more), where a conversion would be undefined.
std::optional<qint64> wholeNumberOf(double real)
{
    // Both bounds are exact doubles: -2^63 is the smallest whole number, 2^63 one past the largest.
    constexpr double lowest = -9223372036854775808.0;
    constexpr double beyondHighest = 9223372036854775808.0;
    // The range test is negated so that NaN, for which both comparisons are false, also gives
    // none. The upper bound is excluded because the largest whole number, 2^63 - 1, is no exact
    // double. The conversion cuts towards zero: 12.9 gives 12 and -12.9 gives -12.
    if (!(real >= lowest && real < beyondHighest))
        return std::nullopt;
    return qint64(real);
}

// Expects a value that is not null; the callers test that first. A stored value can be of another
// kind than its column declares, so whole numbers and booleans go by the stored type.
Value readStored(const TableDeclaration& table, const Column& column, const Statement& statement, int index)
{
    switch (column.kind) {
    case ColumnKind::Text:
        return statement.text(index);
    case ColumnKind::Integer:
        switch (statement.storedType(index)) {
        case Statement::StoredType::Integer: return statement.int64(index);
        case Statement::StoredType::Real: {
            const std::optional<qint64> whole = wholeNumberOf(statement.real(index));
            if (!whole)
                throw FormatError(fieldMessage(table, column, QStringLiteral("holds a number beyond the whole numbers.")));
            return *whole;
        }
        default: {
            bool ok = false;
            // Reads " 12 " as 12, while "12.5" and an empty text throw.
            const qint64 number = statement.text(index).trimmed().toLongLong(&ok);
            if (!ok)
                throw FormatError(fieldMessage(table, column, QStringLiteral("holds a text that is not a whole number.")));
            return number;
        }
        }
    case ColumnKind::Boolean:
        switch (statement.storedType(index)) {
        case Statement::StoredType::Integer: return statement.int64(index) != 0;
        case Statement::StoredType::Real: return statement.real(index) != 0.0;
        // A value that is not a number counts as true without its content being read.
        default: return true;
        }
    case ColumnKind::DateTime:
        try {
            return DateTimeValue::fromSql(statement.text(index));
        } catch (const FormatError&) {
            throw FormatError(fieldMessage(table, column, QStringLiteral("holds a date that cannot be read.")));
        }
    }
    return {};
}

size_t hashValue(const Value& value, size_t seed)
{
    if (const auto text = value.text())
        return ::qHash(*text, seed);
    if (const auto number = value.integer())
        return ::qHash(*number, seed);
    if (const auto flag = value.boolean())
        return ::qHash(*flag, seed);
    if (const auto dateTime = value.dateTime())
        return qHash(*dateTime, seed);
    return ::qHash(0, seed);
}

} // namespace

// Once this returns, fields_ has one entry per column, at the column's own index, and null only
// where the column allows it. The other methods index by column position without checking again.
Row::Row(const TableDeclaration& table, std::vector<Value> fields) : table_(&table), fields_(std::move(fields))
{
    const auto& columns = table.columns();
    if (fields_.size() != columns.size())
        throw ArgumentError("A row needs one value per column.");
    for (size_t i = 0; i < columns.size(); ++i) {
        const Column& column = columns[i];
        if (fields_[i].isNull()) {
            if (!column.nullable)
                throw ArgumentError(fieldMessage(table, column, QStringLiteral("may not be empty.")));
        } else if (!fitsKind(fields_[i], column.kind)) {
            throw ArgumentError(fieldMessage(table, column, QStringLiteral("must be ") + kindName(column.kind) + u'.'));
        }
    }
}

void throwWrongTable(const TableDeclaration& expected, const TableDeclaration& actual)
{
    throw ArgumentError(("A row of " + actual.sqlName() + " is not a " + expected.rowClassName() + ".").toStdString());
}

// The key is the record-map key, not the SQL name, and an unknown one throws rather than reading
// as empty. The reference points into the row and must not outlive it.
const Value& Row::value(const QString& key) const
{
    const int index = table_->indexOfKey(key);
    if (index < 0)
        throw ArgumentError(("The table " + table_->sqlName() + " has no column " + key + ".").toStdString());
    return fields_[size_t(index)];
}

// Null reads as the empty text here, while optionalText tells the two apart. In the same way
// integer, boolean and dateTime give 0, false and a default date-time for null.
QString Row::text(const QString& key) const
{
    return value(key).text().value_or(QString());
}

std::optional<QString> Row::optionalText(const QString& key) const
{
    return value(key).text();
}

qint64 Row::integer(const QString& key) const
{
    return value(key).integer().value_or(0);
}

std::optional<qint64> Row::optionalInteger(const QString& key) const
{
    return value(key).integer();
}

bool Row::boolean(const QString& key) const
{
    return value(key).boolean().value_or(false);
}

DateTimeValue Row::dateTime(const QString& key) const
{
    return value(key).dateTime().value_or(DateTimeValue());
}

std::optional<DateTimeValue> Row::optionalDateTime(const QString& key) const
{
    return value(key).dateTime();
}

Row Row::read(const TableDeclaration& table, const Statement& statement, const QString& prefix)
{
    // A prefix picks one table's columns out of a joined result: with the prefix "a", the column
    // "id" is looked up as "a.id".
    const QString keyPrefix = prefix.isEmpty() ? QString() : prefix + u'.';
    std::vector<Value> fields;
    fields.reserve(table.columns().size());
    for (const Column& column : table.columns()) {
        const int index = statement.columnIndex(keyPrefix.isEmpty() ? column.sqlName : keyPrefix + column.sqlName);
        // A column missing from the result counts as null, so a query may leave out nullable
        // columns but not required ones.
        if (index < 0 || statement.isNull(index)) {
            if (!column.nullable)
                throw NullValueError(fieldMessage(table, column, QStringLiteral("is NULL in the stored row.")));
            fields.emplace_back();
            continue;
        }
        fields.push_back(readStored(table, column, statement, index));
    }
    return Row(table, std::move(fields));
}

// Gives a single column in the form toJson gives it, without building a row. Unlike Row::read it
// does not test for a missing column, so index must be one the statement has.
Value readJsonValue(const TableDeclaration& table, const Column& column, const Statement& statement, int index)
{
    if (statement.isNull(index)) {
        if (!column.nullable)
            throw NullValueError(fieldMessage(table, column, QStringLiteral("is NULL in the stored row.")));
        return {};
    }
    Value value = readStored(table, column, statement, index);
    if (const auto dateTime = value.dateTime())
        return dateTime->millisecondsSinceEpoch();
    return value;
}

Record Row::toJson() const
{
    std::vector<Record::Entry> entries;
    const auto& columns = table_->columns();
    entries.reserve(columns.size());
    for (size_t i = 0; i < columns.size(); ++i) {
        const Value& field = fields_[i];
        if (const auto dateTime = field.dateTime())
            entries.emplace_back(columns[i].key, dateTime->millisecondsSinceEpoch());
        else
            entries.emplace_back(columns[i].key, field);
    }
    // The table's key positions fit this record only because the entries are one per column in
    // column order, nulls included; skipping one would shift those after it.
    return Record(std::move(entries), table_->keyPositions());
}

Row Row::fromJson(const TableDeclaration& table, const Record& json)
{
    // The map's values by column, found by walking the map once: a map made in code has no index
    // of its keys, and looking up every column in it would cost columns times keys.
    std::vector<Value> values(table.columns().size());
    for (const auto& [key, value] : json) {
        // Keys the table does not know are dropped; columns the map does not name stay null and
        // are judged in fromJsonFields.
        const int position = table.indexOfKey(key);
        if (position >= 0)
            values[size_t(position)] = value;
    }
    return fromJsonFields(table, std::move(values));
}

// Expects the values in column order and converts them in place. Bad record data ends in a
// TypeError or FormatError here, before the constructor could report it as an ArgumentError.
Row Row::fromJsonFields(const TableDeclaration& table, std::vector<Value> values)
{
    const auto& columns = table.columns();
    if (values.size() != columns.size())
        throw ArgumentError("A row needs one value per column.");
    for (size_t i = 0; i < columns.size(); ++i) {
        const Column& column = columns[i];
        Value& value = values[i];
        if (value.isNull()) {
            if (!column.nullable)
                throw TypeError(fieldMessage(table, column, QStringLiteral("may not be empty.")));
            continue;
        }
        if (column.kind == ColumnKind::DateTime) {
            // A whole number is taken as milliseconds since the start of 1970 in UTC and becomes a
            // local date-time, so 0 is that moment itself. Another value that is not yet a
            // date-time is read as ISO text.
            if (const auto ms = value.integer()) {
                value = DateTimeValue::fromMillisecondsSinceEpoch(*ms, DateTimeValue::Zone::Local);
            } else if (!value.isDateTime()) {
                try {
                    value = DateTimeValue::parseIso(value.toString());
                } catch (const FormatError&) {
                    throw FormatError(fieldMessage(table, column, QStringLiteral("holds a date that cannot be read.")));
                }
            }
            continue;
        }
        if (!fitsKind(value, column.kind))
            throw TypeError(fieldMessage(table, column, QStringLiteral("must be ") + kindName(column.kind) + u'.'));
    }
    return Row(table, std::move(values));
}

// Keyed by SQL name with dates left as date-times, unlike toJson. With nullToAbsent a null column
// has no entry at all, so a reader of the result cannot tell it from one not given.
Record Row::toColumns(bool nullToAbsent) const
{
    Record columns;
    const auto& declared = table_->columns();
    for (size_t i = 0; i < declared.size(); ++i) {
        if (fields_[i].isNull() && nullToAbsent)
            continue;
        columns.set(declared[i].sqlName, fields_[i]);
    }
    return columns;
}

QString rowValueText(const Value& value)
{
    if (value.isNull())
        return QStringLiteral("null");
    if (const auto dateTime = value.dateTime())
        return dateTime->toString();
    return value.toString();
}

QString Row::toString() const
{
    QStringList entries;
    const auto& columns = table_->columns();
    for (size_t i = 0; i < columns.size(); ++i)
        entries.append(columns[i].key + QStringLiteral(": ") + rowValueText(fields_[i]));
    return table_->rowClassName() + u'(' + entries.join(QStringLiteral(", ")) + u')';
}

// Shows which fields are filled but none of their values.
QString Row::toRedactedString() const
{
    QStringList entries;
    const auto& columns = table_->columns();
    for (size_t i = 0; i < columns.size(); ++i)
        entries.append(columns[i].key + QStringLiteral(": ")
                       + (fields_[i].isNull() ? QStringLiteral("null") : QStringLiteral("(hidden)")));
    return table_->rowClassName() + u'(' + entries.join(QStringLiteral(", ")) + u')';
}

// Tables are compared by address, so rows are equal only when they share the same declaration
// object.
bool Row::operator==(const Row& other) const
{
    return table_ == other.table_ && fields_ == other.fields_;
}

size_t qHash(const Row& row, size_t seed)
{
    // Each field's hash seeds the next, so the order of the values counts. Equal rows share a
    // table and so its name, which gives them equal hashes.
    size_t hash = ::qHash(row.table().sqlName(), seed);
    for (const Value& field : row.fields())
        hash = hashValue(field, hash);
    return hash;
}

} // namespace data
