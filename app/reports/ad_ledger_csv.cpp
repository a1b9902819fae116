/*
 * Builds the whole ledger as a list of cell rows and encodes it in one go. Rows keep the order
 * they are given in, so sorting is the caller's part.
 */
#include "app/reports/ad_ledger_csv.h"

#include "app/services/csv/cell_format.h"
#include "app/services/csv/csv_codec.h"

namespace reports {

namespace {

using services::csv::guard;

QString csvDateCell(const std::optional<QDateTime>& date)
{
    return date ? services::csv::isoDate(*date) : QString();
}

} // namespace

QString adLedgerCsv(const std::vector<LedgerRow>& rows, bool curioRelic)
{
    services::csv::CsvRows cells{{adLedgerDisclaimer}, adLedgerColumnTitles(curioRelic, LedgerTitles::csv)};
    for (const LedgerRow& row : rows) {
        // The cells follow the order of adLedgerColumnTitles; a missing date still takes an empty
        // cell, or later cells would shift left.
        cells.append({guard(row.manufacturer), guard(row.model), guard(row.serial), guard(row.type), guard(row.caliber),
                      csvDateCell(row.acquiredDate), guard(row.acquiredFrom), csvDateCell(row.disposedDate),
                      guard(row.disposedTo)});
    }
    return services::csv::csvEncode(cells);
}

} // namespace reports
