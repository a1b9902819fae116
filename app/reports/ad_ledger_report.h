#pragma once

#include "app/data/app_database.h"
#include "app/reports/ad_ledger_rows.h"
#include "app/reports/layout/document.h"
#include "app/reports/layout/pdf_fonts.h"
#include "app/reports/report_file.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <memory>
#include <vector>

namespace reports {

// The ledger rows of every firearm and suppressor that is not deleted, archived ones included,
// read a slice of records at a time on the database worker, which keeps only their rows.
// Reports the records read of all; throws Cancelled between slices once the cancel is requested.
QCoro::Task<std::vector<LedgerRow>> readLedgerRows(data::SharedDatabase database, bool curioRelic,
                                                   ProgressCallback reading = {}, CancelToken cancel = {});

// The ledger on Letter landscape pages: the disclaimer in an amber box, the nine-column table
// (its header row repeated on every page, its rows made from the ledger rows as the layout comes
// to them) and the number of entries; the disclaimer again at the foot of every page beside
// "Page X of Y".
std::shared_ptr<const layout::Document> adLedgerDocument(bool curioRelic, const QDateTime& now,
                                                         std::shared_ptr<const std::vector<LedgerRow>> rows);

// The ledger as a report file, laid out and written on a worker thread.
QCoro::Task<PdfFile> buildAdLedgerPdf(bool curioRelic, std::shared_ptr<const layout::PdfFonts> fonts, QDateTime now,
                                      std::vector<LedgerRow> rows, ReportJob job = {});

// "Quelbrook-AD-ledger-", the local date as YYYY-MM-DD, and the extension ("pdf" or "csv").
QString adLedgerFileName(const QDateTime& now, const QString& extension);

} // namespace reports
