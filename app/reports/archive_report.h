#pragma once

#include "app/data/app_database.h"
#include "app/reports/inventory_report.h"
#include "app/reports/report_file.h"

#include <QCoroTask>
#include <QDateTime>
#include <QString>

#include <memory>

namespace reports {

// The archive report's content, read a slice at a time: one "archive" section per kind, in the
// order of all kinds, for each kind that has archived records (not deleted, most recently updated
// first), each record carrying its title under "reportTitle"; masked when asked. Empty when
// nothing is archived. Reports the records read on the job's reading progress; throws Cancelled
// between slices once the job is cancelled.
QCoro::Task<std::shared_ptr<const InventoryContent>> gatherArchiveReport(data::SharedDatabase database,
                                                                         bool maskSerials, ReportJob job = {});

// The archive report's report file of the content, generated at now.
QCoro::Task<PdfFile> buildArchiveReport(std::shared_ptr<const InventoryContent> content, QDateTime now,
                                        ReportJob job = {});

// "Quelbrook-archive-" and the local date as YYYY-MM-DD, ".pdf".
QString archiveReportFileName(const QDateTime& now);

} // namespace reports
