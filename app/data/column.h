#pragma once

#include "app/data/record.h"

#include <QString>

#include <optional>

namespace data {

// The kind of a column's values. Text and date-time columns are TEXT in SQL, whole numbers and
// booleans INTEGER; booleans are stored as 1 and 0 and carry a check that allows only those.
enum class ColumnKind { Text, Integer, Boolean, DateTime };

// The named sets of columns that several tables share, in the order a table lists them.
enum class ColumnGroup { Sync, ItemV5, AcquisitionV5, ConditionV5, EstateV8, RecordV12, NfaV14 };

// One column of a table, declared once: everything else about it (its SQL definition, how it is
// read, bound, shown and checked) follows from these facts.
struct Column {
    QString sqlName;                  // snake case, unique within its table
    QString key;                      // camel case: the row field, JSON key and record-map key
    ColumnKind kind = ColumnKind::Text;
    bool nullable = true;
    std::optional<Value> defaultValue; // '' for text, a number, false for booleans
    std::optional<ColumnGroup> group;  // the shared group it belongs to, if any

    // "name" TEXT NOT NULL DEFAULT '' and the like, as CREATE TABLE and ADD COLUMN write it.
    QString definition() const;
    // The boolean check, CHECK ("name" IN (0, 1)); empty for the other kinds.
    QString check() const;
    // May not be empty and has no default: an insert must give it.
    bool isRequiredOnInsert() const { return !nullable && !defaultValue; }

    bool operator==(const Column&) const = default;
};

// Whether a value that is not empty is of the kind a column holds.
bool fitsKind(const Value& value, ColumnKind kind);

// The camel-case key of a snake-case SQL name (form4473_ref gives form4473Ref).
QString keyOfSqlName(const QString& sqlName);

// Column factories; the key is the camel-case form of the SQL name.
Column optionalText(const QString& sqlName);
Column requiredText(const QString& sqlName);
Column textWithDefault(const QString& sqlName, const QString& defaultText);
Column optionalInteger(const QString& sqlName);
Column requiredInteger(const QString& sqlName);
Column integerWithDefault(const QString& sqlName, qint64 defaultNumber);
Column boolean(const QString& sqlName); // NOT NULL DEFAULT 0 with its check
Column optionalDateTime(const QString& sqlName);
Column requiredDateTime(const QString& sqlName);

} // namespace data
