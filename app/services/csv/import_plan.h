#pragma once

#include "app/data/record.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

namespace services::csv {

// What one data row of an import does to the collection. Only create and update rows are written.
enum class ImportAction { create, update, unchanged, duplicate, skipped, error, blank };

// One planned data row.
struct ImportRow {
    int rowNumber = 0;          // in the file, the header being row 1
    ImportAction action = ImportAction::blank;
    data::Record values;        // create: the whole record; update: the changed fields only
    QStringList messages;       // in the order they arose
    std::optional<QString> id;  // the record written to; none gives a new record a new id
    QSet<QString> filledFromAbove;
    QSet<QString> inferred;
};

struct ImportPlan {
    std::vector<ImportRow> rows;

    int count(ImportAction action) const;
    // Rows that would be written: created plus updated.
    int toWrite() const;
    // Rows with a guessed value.
    int inferredCount() const;
};

} // namespace services::csv
