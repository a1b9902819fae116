#pragma once

#include "app/data/repository.h"
#include "app/models/item_kind.h"
#include "app/services/csv/csv_codec.h"

#include <QDateTime>
#include <QString>

#include <utility>
#include <vector>

// The export of one kind's records, its blank template and the column guide, all from the kind's
// CSV fields so that they agree with the import.
namespace services::csv {

// The header of the id column.
inline const QString kIdHeader = QStringLiteral("ID");

// "ID" and the labels of the kind's CSV fields.
CsvRow csvHeaders(const models::ItemKind& kind);
// The file text: the header row, then one row per record in the given order; with mask, the
// serial-like values masked first. Records of trust-owned items carry "trustName".
QString exportCsv(const models::ItemKind& kind, const data::RecordList& records, bool mask);
// The file text of the header row without "ID".
QString templateCsv(const models::ItemKind& kind);

// One line of the column guide: a label and its help sentence.
using HelpEntry = std::pair<QString, QString>;
std::vector<HelpEntry> templateHelp(const models::ItemKind& kind);

// "Quelbrook-<kind>-<yyyy-MM-dd>[-masked].csv" for the local date of now.
QString exportFileName(const models::ItemKind& kind, bool mask, const QDateTime& now);
// "template-<kind>.csv".
QString templateFileName(const models::ItemKind& kind);

} // namespace services::csv
