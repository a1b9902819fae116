#pragma once

#include "app/data/row.h"

// A row with a value in every column: texts with quotes, a line break and non-ASCII letters,
// numbers, true booleans, and date-times alternating between a local value with microseconds
// and a UTC value.
inline data::Row fullRow(const data::TableDeclaration& table, const QString& id)
{
    using namespace data;
    std::vector<Value> fields;
    int n = 0;
    for (const Column& column : table.columns()) {
        ++n;
        switch (column.kind) {
        case ColumnKind::Text:
            fields.emplace_back(column.sqlName == table.primaryKey()
                                    ? id
                                    : column.key + QStringLiteral(" – ü\n'\"") + QString::number(n));
            break;
        case ColumnKind::Integer: fields.emplace_back(qint64(n) * 1000003 - 500); break;
        case ColumnKind::Boolean: fields.emplace_back(true); break;
        case ColumnKind::DateTime:
            fields.emplace_back(n % 2 ? DateTimeValue::local(1709647629123000 + n * 86400000000LL + 7)
                                      : DateTimeValue::utc(1709647629123000 - n * 3600000000LL));
            break;
        }
    }
    return Row(table, std::move(fields));
}
