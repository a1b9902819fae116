#pragma once

#include "app/reports/ad_ledger_rows.h"

#include <QString>

#include <vector>

namespace reports {

// The ledger as the text of a CSV file: the disclaimer alone on the first row, the column titles,
// then one row per ledger row with the dates as the local YYYY-MM-DD. Every text cell goes
// through the formula guard.
QString adLedgerCsv(const std::vector<LedgerRow>& rows, bool curioRelic);

} // namespace reports
