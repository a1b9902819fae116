/*
 * Turns stored PDFs and pictures into PNG files on a worker thread. Both coroutines hand a plain
 * blocking function to runOnWorker and await its future, and both write their results through
 * writePicture. A PDF that gives no pages is an error, while a missing or undecodable picture is
 * an ordinary empty result.
 */
#include "app/ui/screens/sale/stored_pages.h"

#include "app/reports/estate/pdf_check.h"
#include "app/reports/thumbnail.h"
#include "app/util/file_system_error.h"
#include "app/util/read_file.h"
#include "app/util/run_on_worker.h"
#include "app/util/system_reason.h"

#include <QCoroFuture>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QMetaEnum>
#include <QPdfDocument>

namespace ui {

namespace {

void writePicture(const QImage& image, const QString& target)
{
    QFile file(target);
    // The flush belongs to the check: buffered bytes may fail to reach the disk only then, after
    // save has already reported success.
    if (!file.open(QIODevice::WriteOnly) || !image.save(&file, "PNG") || !file.flush())
        throw FileSystemError(withReason("A picture of a sheet could not be written", file.errorString()));
}

// Checks, opens and draws the PDF in one blocking run. Pages written before a cancel or a failure
// stay on disk under prefix, as only the list of their names is lost.
std::vector<QString> drawPages(const QString& path, const QString& prefix, const CancelToken& cancel, int maxPages)
{
    if (reports::estate::inspectPdfFile(path) != reports::estate::PdfFileKind::readable)
        throw FileSystemError("A stored PDF is not a readable PDF");
    QPdfDocument document;
    if (const QPdfDocument::Error error = document.load(path); error != QPdfDocument::Error::None)
        throw FileSystemError(withReason("A stored PDF could not be opened",
                                         QString::fromLatin1(QMetaEnum::fromType<QPdfDocument::Error>().valueToKey(int(error)))));
    std::vector<QString> pages;
    const int count = std::min(document.pageCount(), maxPages);
    for (int page = 0; page < count; ++page) {
        cancel.throwIfRequested();
        // Page sizes come in points, 72 to the inch, so a 612 by 792 point page is drawn 935 by
        // 1210 pixels at 110 dots per inch.
        const QSize size = (document.pagePointSize(page) * kSheetPdfDpi / 72.0).toSize();
        const QImage image = size.isEmpty() ? QImage() : document.render(page, size);
        if (image.isNull())
            throw FileSystemError("A page of a stored PDF could not be drawn");
        const QString target = prefix + QString::number(page + 1) + QStringLiteral(".png");
        writePicture(image, target);
        pages.push_back(target);
    }
    if (pages.empty())
        throw FileSystemError("A stored PDF has no pages");
    return pages;
}

std::optional<QByteArray> readIfPresent(const QString& path)
{
    // Absence is settled before reading, so that a missing file gives none instead of a read
    // error.
    if (!QFileInfo::exists(path))
        return std::nullopt;
    return readWholeFile(path);
}

} // namespace

QCoro::Task<std::vector<QString>> rasterisedPdfPages(QString path, QString prefix, CancelToken cancel, int maxPages)
{
    // The lambda holds its own copies of the arguments, so the worker does not depend on the
    // coroutine's frame staying alive.
    QFuture<std::vector<QString>> drawing =
        runOnWorker([path, prefix, cancel, maxPages] { return drawPages(path, prefix, cancel, maxPages); });
    co_return co_await drawing;
}

QCoro::Task<std::optional<QString>> preparedPicture(QString path, int width, QString target)
{
    QFuture<std::optional<QString>> preparing = runOnWorker([path, width, target]() -> std::optional<QString> {
        const std::optional<QByteArray> bytes = readIfPresent(path);
        if (!bytes)
            return std::nullopt;
        const QImage scaled = reports::thumbnailImage(*bytes, width);
        if (scaled.isNull())
            return std::nullopt;
        writePicture(scaled, target);
        return target;
    });
    co_return co_await preparing;
}

} // namespace ui
