#pragma once

#include "app/data/record.h"
#include "app/data/repository.h"

#include <QStringList>

#include <optional>
#include <string>

// A copy of the record with one key set.
inline data::Record with(data::Record record, const QString& key, data::Value value)
{
    record.set(key, std::move(value));
    return record;
}

// A copy of the record without one key.
inline data::Record without(data::Record record, const QString& key)
{
    record.remove(key);
    return record;
}

// The id of a record that may be missing, for readable comparisons ("none" when missing).
inline std::string idOf(const std::optional<data::Record>& record)
{
    return record ? record->value(QStringLiteral("id")).toString().toStdString() : std::string("none");
}

// The value of one key in each record, as text, in the list's order.
inline QStringList valuesOf(const data::RecordList& records, const QString& key)
{
    QStringList values;
    for (const data::Record& record : records)
        values.append(record.value(key).toString());
    return values;
}
