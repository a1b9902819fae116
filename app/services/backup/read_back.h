#pragma once

#include "app/services/backup/table_rows.h"

namespace data {
class Connection;
}

namespace services {

// What a replace or a merge writes, the program must be able to read again: these read rows as
// every screen reads them and throw data::FormatError or data::NullValueError at the first value
// that cannot be read (a date that is not one, a text in a whole-number column, an empty value
// where one is required). Run inside the writing transaction, so that a throw rolls it back.

// Every row of one of the collection's tables.
void readBackTable(data::Connection& connection, const QString& table);
// The row of the table whose key column holds the key.
void readBackRow(data::Connection& connection, const QString& table, const QString& keyColumn,
                 const SqlValue& key);

} // namespace services
