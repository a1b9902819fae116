#include "app/reports/report_file.h"

#include "app/data/free_where_made.h"
#include "app/util/file_sink.h"
#include "app/util/file_system_error.h"
#include "app/util/run_on_worker.h"

#include <QCoroFuture>
#include <QScopeGuard>

#include <utility>

namespace reports {

PdfFile newReportFile()
{
    auto folder = std::make_shared<const WorkFolder>(kReportWork);
    return PdfFile{folder->filePath(QStringLiteral("report.pdf")), folder};
}

QCoro::Task<PdfFile> reportFileOf(QByteArray bytes)
{
    QFuture<PdfFile> writing = runOnWorker([bytes] {
        PdfFile file = newReportFile();
        FileSink out(file.path);
        if (out.open(QIODevice::WriteOnly))
            out.write(bytes);
        out.throwIfFailed<FileSystemError>("A report's PDF could not be written");
        return file;
    });
    co_return co_await writing;
}

QCoro::Task<PdfFile> writeReportFile(std::function<std::shared_ptr<const layout::Document>()> make,
                                     std::shared_ptr<const layout::PdfFonts> fonts, ReportJob job,
                                     std::optional<PdfFile> into)
{
    QFuture<PdfFile> writing = runOnWorker([make = std::move(make), fonts, job, into = std::move(into)]() mutable {
        PdfFile file = into ? std::move(*into) : newReportFile();
        into.reset();
        // Whatever way the job ends, what it held is freed on another worker and the memory
        // given back there: freeing thousands of records takes most of a second, which neither
        // the finished report nor a cancel waits for.
        std::shared_ptr<const layout::Document> document;
        const auto release = qScopeGuard([&] {
            data::freeWhereMade(std::pair(std::exchange(make, nullptr), std::move(document)), data::MadeOn::pool(),
                                data::HeldSize::large);
        });
        document = make();
        layout::writePdfFile(*document, *fonts, file.path, job.writing());
        return file;
    });
    co_return co_await writing;
}

int removeLeftoverReportFolders()
{
    return removeLeftoverWorkFolders(kReportWork);
}

} // namespace reports
