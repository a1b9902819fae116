#pragma once

#include "app/data/repository.h"
#include "app/models/item_kind.h"
#include "app/services/csv/column_matching.h"
#include "app/services/csv/csv_codec.h"
#include "app/services/csv/import_plan.h"
#include "app/util/clock.h"

#include <QSet>
#include <QString>

#include <memory>

// Deciding, before anything is saved, what each data row of a CSV file would do to the records
// of one kind. Pure: it reads no database and writes nothing, so the import screen can plan again
// after every change the user makes.
namespace services::csv {

// A row of sums: its first non-blank cell reads "Total", "Subtotal", "Sum" and the like, or it
// holds nothing but plain numbers while the kind's identity columns are blank.
bool isTotalRow(const models::ItemKind& kind, const CsvRow& cells, const ColumnMapping& mapping);
bool isTotalRow(const models::ItemKind& kind, CsvCells cells, const ColumnMapping& mapping);

// What makes two records the same item: the serial number when there is one; for ammunition the
// description of the lot without its count; otherwise every column (the row key).
QString naturalKey(const models::ItemKind& kind, const data::Record& record);

// An accessory file without a name column but with make or model: an Optics file of an older
// version, whose rows become accessories of type Optic.
bool isLegacyOpticsImport(const models::ItemKind& kind, const ColumnMapping& mapping);

// The plan of the data rows (header removed) against every record of the kind (deleted ones
// included; trust-owned ones carrying "trustName"; none counts as no records). fillDown holds the
// columns whose blank cells take the last non-blank cell above; inferTypes guesses "Shotgun" from
// a gauge calibre. The plan keeps the rows and the records (shared, not copied) to make its rows
// again when they are asked for.
ImportPlan planImport(const models::ItemKind& kind, const CsvRows& rows, const ColumnMapping& mapping,
                      std::shared_ptr<const data::RecordList> existing, const QSet<int>& fillDown,
                      bool inferTypes, const Clock& clock = systemClock());

} // namespace services::csv
