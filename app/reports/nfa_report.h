#pragma once

#include "app/data/app_database.h"
#include "app/reports/layout/document.h"
#include "app/reports/layout/pdf_fonts.h"
#include "app/reports/nfa_rows.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QSet>
#include <QString>

#include <memory>
#include <vector>

namespace reports {

// The active records (neither deleted nor archived) of the firearm and suppressor kinds whose ids
// are in kindIds, firearms first; each trust-owned record carries its trust's name under
// "trustName" (none when the trust is gone).
QCoro::Task<KindRecords> gatherNfaRecords(data::SharedDatabase database, QSet<QString> kindIds);

// The NFA report: the summary sentence, the owner's notes on what it is, and one table row per
// listed item (form, method, owner, dates, status, days pending, stamp numbers) on Letter
// landscape pages with the page header and the confidentiality footer. With masking on, serial
// and stamp numbers show only their last four characters. Throws data::TypeError for a value of
// the wrong kind and std::range_error for a date out of range.
std::shared_ptr<const layout::Document> nfaReportDocument(const QDateTime& now, bool mask,
                                                          const std::vector<NfaReportRow>& rows);

// The report as PDF bytes, laid out and written on a worker thread.
QCoro::Task<QByteArray> buildNfaReport(std::shared_ptr<const layout::PdfFonts> fonts, QDateTime now, bool mask,
                                       std::vector<NfaReportRow> rows);

// "Quelbrook-NFA-" and the generation date as YYYY-MM-DD, ".pdf".
QString nfaReportFileName(const QDateTime& now);

} // namespace reports
