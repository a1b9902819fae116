#pragma once

#include "app/models/item_kind.h"
#include "app/reports/kind_records.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

#include <optional>
#include <vector>

// The acquisition and disposition ledger: every firearm and suppressor, archived ones included,
// as the nine columns of a collector's bound book. Nothing in it is masked.
namespace reports {

// One line of the ledger. Texts are never absent: a missing value is empty.
struct LedgerRow {
    QString manufacturer;
    QString model;
    QString serial;
    QString type;
    QString caliber;
    std::optional<QDateTime> acquiredDate;
    QString acquiredFrom;
    std::optional<QDateTime> disposedDate;
    QString disposedTo;

    bool operator==(const LedgerRow&) const = default;
};

// Firearms, then suppressors.
const models::KindList& adLedgerKinds();

// The disclaimer of the CSV, the PDF and the ledger screen.
extern const QString adLedgerDisclaimer;

// Where the ledger's last column title differs: the CSV names the details, the PDF is short.
enum class LedgerTitles { csv, pdf };
// The nine column titles; with the Curio and Relic flag the last one names the date of birth and ID.
QStringList adLedgerColumnTitles(bool curioRelic, LedgerTitles variant);

// The ledger rows of the records: rows with an acquisition date first, oldest first, then the
// undated ones by their lower-cased manufacturer and model in UTF-16 code-unit order. Date of
// birth and ID appear only with the Curio and Relic flag. Throws std::range_error for a date
// number out of range.
std::vector<LedgerRow> buildLedgerRows(const KindRecords& records, bool curioRelic);
// Puts rows in the ledger's order, rows that sort alike keeping theirs: rows built a slice at a
// time and joined come out as buildLedgerRows of all the records would give them.
void sortLedgerRows(std::vector<LedgerRow>& rows);

// A ledger row and the record it was made from: its kind's id, a colon and the record's id.
struct KeyedLedgerRow {
    QString key;
    LedgerRow row;
};
// The rows of buildLedgerRows, in its order, each with the key of its record.
std::vector<KeyedLedgerRow> buildKeyedLedgerRows(const KindRecords& records, bool curioRelic);

} // namespace reports
