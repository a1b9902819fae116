#include "app/ui/screens/sale/stored_pages.h"

#include "app/reports/estate/pdf_check.h"
#include "app/util/file_system_error.h"
#include "app/util/run_on_worker.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPdfDocument>

namespace ui {

namespace {

std::vector<QByteArray> drawPages(const QString& path, const CancelToken& cancel, int maxPages)
{
    if (reports::estate::inspectPdfFile(path) != reports::estate::PdfFileKind::readable)
        throw FileSystemError("A stored PDF is not a readable PDF");
    QPdfDocument document;
    if (document.load(path) != QPdfDocument::Error::None)
        throw FileSystemError("A stored PDF could not be opened");
    std::vector<QByteArray> pages;
    const int count = std::min(document.pageCount(), maxPages);
    for (int page = 0; page < count; ++page) {
        cancel.throwIfRequested();
        const QSize size = (document.pagePointSize(page) * kSheetPdfDpi / 72.0).toSize();
        const QImage image = size.isEmpty() ? QImage() : document.render(page, size);
        if (image.isNull())
            throw FileSystemError("A page of a stored PDF could not be drawn");
        QByteArray png;
        QBuffer buffer(&png);
        buffer.open(QIODevice::WriteOnly);
        if (!image.save(&buffer, "PNG"))
            throw FileSystemError("A page of a stored PDF could not be encoded");
        pages.push_back(std::move(png));
    }
    if (pages.empty())
        throw FileSystemError("A stored PDF has no pages");
    return pages;
}

std::optional<QByteArray> readIfPresent(const QString& path)
{
    if (!QFileInfo::exists(path))
        return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly))
        throw FileSystemError("A stored file could not be read");
    QByteArray bytes = file.readAll();
    if (file.error() != QFile::NoError)
        throw FileSystemError("A stored file could not be read");
    return bytes;
}

} // namespace

QCoro::Task<std::vector<QByteArray>> rasterisedPdfPages(QString path, CancelToken cancel, int maxPages)
{
    QFuture<std::vector<QByteArray>> drawing =
        runOnWorker([path, cancel, maxPages] { return drawPages(path, cancel, maxPages); });
    co_return co_await drawing;
}

QCoro::Task<std::optional<QByteArray>> readStoredFile(QString path)
{
    QFuture<std::optional<QByteArray>> reading = runOnWorker([path] { return readIfPresent(path); });
    co_return co_await reading;
}

} // namespace ui
