#pragma once

#include "app/data/app_database.h"
#include "app/reports/report_section.h"

#include <QByteArray>
#include <QCoroTask>
#include <QDateTime>
#include <QString>

namespace reports {

// One "archive" section per kind, in the order of all kinds, for each kind that has archived
// records (not deleted, most recently updated first); each record a copy carrying its title
// under "reportTitle". Empty when nothing is archived.
QCoro::Task<ReportSections> gatherArchiveReport(data::SharedDatabase database);

// The archive report's PDF of the sections, generated at now.
QCoro::Task<QByteArray> buildArchiveReport(ReportSections sections, bool maskSerials, QDateTime now);

// "Quelbrook-archive-" and the local date as YYYY-MM-DD, ".pdf".
QString archiveReportFileName(const QDateTime& now);

} // namespace reports
