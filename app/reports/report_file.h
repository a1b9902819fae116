#pragma once

#include "app/reports/layout/document.h"
#include "app/reports/work_folder.h"
#include "app/util/cancel_token.h"
#include "app/util/job_progress.h"

#include <QByteArray>
#include <QCoroTask>
#include <QString>

#include <functional>
#include <memory>
#include <optional>

namespace reports {

// A finished PDF on disk and what keeps it there: the work folder of the report that made it,
// removed with its last copy (so a screen that shows the PDF holds it, and a save still copying
// it holds it on), or none for a file the collection stores.
struct PdfFile {
    QString path;
    std::shared_ptr<const WorkFolder> folder;
};

// The work folders of reports: "qb-report-" and a unique part in "report-work" of the data folder.
inline const WorkFolderKind kReportWork{QStringLiteral("report-work"), QStringLiteral("qb-report-")};

// "report.pdf" in a new work folder of a report, not made yet. Throws FileSystemError when the
// folder cannot be made.
PdfFile newReportFile();

// The PDF's bytes in a new report file, written on a worker thread. Throws DiskFullError when
// the disk is full, FileSystemError when the file cannot be written otherwise.
QCoro::Task<PdfFile> reportFileOf(QByteArray bytes);

// How a report is made as a long job: its cancel and its progress, reported on whatever thread
// the job runs: the records read of all, the pages laid out so far, then the pages painted of all.
struct ReportJob {
    CancelToken cancel;
    ProgressCallback reading;
    ProgressCallback counting;
    ProgressCallback painting;

    layout::PdfWriteJob writing() const { return layout::PdfWriteJob{cancel, counting, painting}; }
};

// Makes the document and writes it on a worker thread, into the report file given or a new one,
// where the document and what it holds are let go once written, and the memory they took goes
// back to the system. Throws what make and writePdfFile throw; nothing is left after a failure or
// a cancel.
QCoro::Task<PdfFile> writeReportFile(std::function<std::shared_ptr<const layout::Document>()> make,
                                     std::shared_ptr<const layout::PdfFonts> fonts, ReportJob job,
                                     std::optional<PdfFile> into = std::nullopt);

// Removes the work folders of reports that a kill left (see removeLeftoverWorkFolders).
int removeLeftoverReportFolders();

} // namespace reports
