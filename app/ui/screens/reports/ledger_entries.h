#pragma once

#include "app/data/app_database.h"
#include "app/reports/ad_ledger_rows.h"

#include <QCoroTask>
#include <QString>

#include <vector>

namespace ui {

// One entry of the ledger on screen, its texts made where the records are read.
struct LedgerEntry {
    // The record's kind id, a colon and its id.
    QString key;
    QString title;
    // Its lines joined with line breaks.
    QString subtitle;
    int subtitleLines = 0;

    bool operator==(const LedgerEntry&) const = default;
};

// The title of a ledger row on screen: manufacturer and model.
QString ledgerEntryTitle(const reports::LedgerRow& row);
// Its subtitle: the serial, the "In: " line and, once it went out, the "Out: " line.
QString ledgerEntrySubtitle(const reports::LedgerRow& row);
LedgerEntry ledgerEntryOf(const reports::KeyedLedgerRow& keyed);

// The ledger's entries, oldest first: one job of the database's worker reads every firearm and
// suppressor that is not deleted, makes their rows and texts, and lets the records go there, so
// that a collection of any size costs the UI thread nothing but taking them. Throws what reading
// or making the rows throws (std::range_error for a date out of range).
QCoro::Task<std::vector<LedgerEntry>> readLedgerEntries(data::SharedDatabase database, bool curioRelic);

} // namespace ui
