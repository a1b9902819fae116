#pragma once

#include "app/services/backup/table_rows.h"

namespace data {
class Connection;
}

namespace services {

// What a replace or a merge writes, the program must be able to read again: these read rows as
// every screen reads them and throw data::FormatError or data::NullValueError at the first value
// that cannot be read, or would be read as another (a date that is not one, a text or a fraction
// in a whole-number column, an empty value where one is required). Run inside the writing
// transaction, so that a throw rolls it back.

// Refuses, before it is written, a value of a backup's row that could not be read back as it was
// written, with data::FormatError: a real that is not finite (SQLite keeps NaN as NULL and an
// infinity as the text "Inf" in a text column), or a photo's or document's file name that is not a
// text (the file it names would not come with it).
void checkBroughtRow(const QString& table, const QStringList& columns, const std::vector<SqlValue>& values);
// Every row of one of the collection's tables.
void readBackTable(data::Connection& connection, const QString& table);
// The row of the table whose key column holds the key.
void readBackRow(data::Connection& connection, const QString& table, const QString& keyColumn,
                 const SqlValue& key);

} // namespace services
