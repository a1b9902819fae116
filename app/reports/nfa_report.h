#pragma once

#include "app/data/app_database.h"
#include "app/reports/layout/document.h"
#include "app/reports/layout/pdf_fonts.h"
#include "app/reports/nfa_rows.h"
#include "app/reports/report_file.h"

#include <QCoroTask>
#include <QDateTime>
#include <QSet>
#include <QString>

#include <memory>
#include <vector>

namespace reports {

// The active records (neither deleted nor archived) of the firearm and suppressor kinds whose ids
// are in kindIds that belong in the report (isNfaReportItem), firearms first, read a slice at a
// time; each trust-owned record carries its trust's name under "trustName" (none when the trust
// is gone). Reports the records read on the job's reading progress; throws Cancelled between
// slices once the job is cancelled.
QCoro::Task<KindRecords> gatherNfaRecords(data::SharedDatabase database, QSet<QString> kindIds, ReportJob job = {});

// The NFA report: the summary sentence, the owner's notes on what it is, and one table row per
// listed item (form, method, owner, dates, status, days pending, stamp numbers) on Letter
// landscape pages with the page header and the confidentiality footer. With masking on, serial
// and stamp numbers show only their last four characters. Throws data::TypeError for a value of
// the wrong kind and std::range_error for a date out of range.
std::shared_ptr<const layout::Document> nfaReportDocument(const QDateTime& now, bool mask,
                                                          std::shared_ptr<const std::vector<NfaReportRow>> rows);

// The report as a report file, laid out and written on a worker thread.
QCoro::Task<PdfFile> buildNfaReport(std::shared_ptr<const layout::PdfFonts> fonts, QDateTime now, bool mask,
                                    std::vector<NfaReportRow> rows, ReportJob job = {});

// "Quelbrook-NFA-" and the generation date as YYYY-MM-DD, ".pdf".
QString nfaReportFileName(const QDateTime& now);

} // namespace reports
