#pragma once

#include "app/data/date_time_value.h"
#include "app/data/record.h"
#include "app/data/table_declaration.h"

#include <QString>

#include <cstddef>
#include <optional>
#include <vector>

namespace data {

class Statement;

// One stored row of a table, as an immutable value: one field per column in column order, each
// empty only where the column is optional. The typed row classes (Firearm, Photo, ...) are thin
// layers over this, so every table reads, converts, compares and prints its rows by the same
// rules, driven by its declaration.
class Row {
public:
    // A row from every field value in column order. Throws ArgumentError when the count, a kind
    // or an empty required field does not fit the declaration.
    Row(const TableDeclaration& table, std::vector<Value> fields);

    const TableDeclaration& table() const { return *table_; }
    const std::vector<Value>& fields() const { return fields_; }

    // The field under a key; throws ArgumentError for a key the table does not have.
    const Value& value(const QString& key) const;
    QString text(const QString& key) const;                    // "" when empty
    std::optional<QString> optionalText(const QString& key) const;
    qint64 integer(const QString& key) const;                  // 0 when empty
    std::optional<qint64> optionalInteger(const QString& key) const;
    bool boolean(const QString& key) const;                    // false when empty
    DateTimeValue dateTime(const QString& key) const;          // the epoch when empty
    std::optional<DateTimeValue> optionalDateTime(const QString& key) const;

    // Reads the statement's current result row: each column under prefix + "." + its SQL name
    // (the bare SQL name without a prefix). Names that are not columns are ignored. Throws
    // NullValueError for a required column that is NULL or absent, FormatError for a date text
    // that does not parse.
    static Row read(const TableDeclaration& table, const Statement& statement, const QString& prefix = {});

    // The record-map (JSON) form: every key in column order; date-times as whole milliseconds
    // since the epoch, empty fields as null.
    Record toJson() const;
    // A row from the record-map form. Absent keys count as null; keys that are not columns are
    // ignored. Date-times from whole milliseconds (local time) or ISO text; every other value
    // must already be of the field's kind. Throws TypeError or FormatError.
    static Row fromJson(const TableDeclaration& table, const Record& json);
    // The same from the record-map values in column order (empty where a key is absent).
    static Row fromJsonFields(const TableDeclaration& table, std::vector<Value> values);

    // The column map: SQL name to bound value in column order. Required columns are always
    // present; an empty optional column is present as null, or left out when nullToAbsent is set.
    Record toColumns(bool nullToAbsent) const;

    // ClassName(key: value, ...) for diagnostics: texts unquoted, empty as null, booleans as
    // true/false, date-times as 2024-03-05 14:07:09.123 with "Z" when held in UTC.
    QString toString() const;
    // The same shape with every value that is set shown as "(hidden)": what a failed write
    // reports, since rows hold serial numbers, names, addresses and ID numbers.
    QString toRedactedString() const;

    // Same table and equal fields in column order (date-times: same instant and zone kind).
    bool operator==(const Row& other) const;

private:
    const TableDeclaration* table_;
    std::vector<Value> fields_;
};

size_t qHash(const Row& row, size_t seed = 0);

// One column of the statement's current result row, at index, in the record-map form: read as
// Row::read reads it and converted as Row::toJson converts it (date-times as whole milliseconds
// since the epoch, NULL as empty). Throws as Row::read does.
Value readJsonValue(const TableDeclaration& table, const Column& column, const Statement& statement, int index);

// A value's text in a row's text form ("null" when empty).
QString rowValueText(const Value& value);

// A row class over one table's declaration. Derived classes add typed accessors; the table, the
// reading, the JSON forms and comparison come from Row.
template <class Derived, const TableDeclaration& (*Table)()>
class TableRow : public Row {
public:
    static const TableDeclaration& table() { return Table(); }

    // Throws ArgumentError when the row belongs to another table.
    explicit TableRow(Row row) : Row(checked(std::move(row))) {}
    TableRow(std::vector<Value> fields) : Row(Table(), std::move(fields)) {}

    static Derived read(const Statement& statement, const QString& prefix = {})
    {
        return Derived(Row::read(Table(), statement, prefix));
    }
    static Derived fromJson(const Record& json) { return Derived(Row::fromJson(Table(), json)); }

private:
    static Row checked(Row row);
};

// Throws ArgumentError: the row belongs to another table than the row class.
[[noreturn]] void throwWrongTable(const TableDeclaration& expected, const TableDeclaration& actual);

template <class Derived, const TableDeclaration& (*Table)()>
Row TableRow<Derived, Table>::checked(Row row)
{
    if (&row.table() != &Table())
        throwWrongTable(Table(), row.table());
    return row;
}

// A row class over a table that carries the sync columns (id, created and updated times, the
// deleted flag): those four accessors live here once.
template <class Derived, const TableDeclaration& (*Table)()>
class SyncTableRow : public TableRow<Derived, Table> {
public:
    using TableRow<Derived, Table>::TableRow;

    QString id() const { return this->text(QStringLiteral("id")); }
    DateTimeValue createdAt() const { return this->dateTime(QStringLiteral("createdAt")); }
    DateTimeValue updatedAt() const { return this->dateTime(QStringLiteral("updatedAt")); }
    bool deleted() const { return this->boolean(QStringLiteral("deleted")); }
};

} // namespace data
