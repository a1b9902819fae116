/*
 * Draws the pages of a stored PDF into PNG files for the report, or returns a sentence that can
 * stand in their place. The file is first sorted by inspectPdfFile, then loaded, then drawn page
 * by page with the cancel heard before each page. Trouble with the PDF itself becomes a message,
 * while trouble with the output folder is thrown, since it is no fault of the document.
 */
#include "app/reports/estate/pdf_page_renderer.h"

#include "app/reports/estate/pdf_check.h"
#include "app/util/file_sink.h"
#include "app/util/file_system_error.h"

#include <QDir>
#include <QImage>
#include <QPdfDocument>

namespace reports::estate {

namespace {

EstatePdfRender failed(const QString& message)
{
    return {{}, message, false};
}

} // namespace

EstatePdfRender renderPdfPages(const QString& path, const QString& outputFolder, const QString& filePrefix,
                               const CancelToken& cancel, int maxPages)
{
    // Checked before loading so that a password-protected file gets its own sentence.
    switch (inspectPdfFile(path)) {
    case PdfFileKind::notPdf:
        return failed(QStringLiteral("This is not a readable PDF. The stored file is in the packet."));
    case PdfFileKind::encrypted:
        return failed(QStringLiteral("This PDF is password-protected, so its pages were not placed in the report. "
                                     "The original file is in the packet."));
    case PdfFileKind::readable:
        break;
    }
    const QString unreadable = QStringLiteral("This PDF could not be read. The original file is in the packet.");
    QPdfDocument document;
    if (document.load(path) != QPdfDocument::Error::None)
        return failed(unreadable);
    EstatePdfRender render;
    const int count = document.pageCount();
    render.truncated = count > maxPages;
    for (int page = 0; page < std::min(count, maxPages); ++page) {
        cancel.throwIfRequested();
        // Page sizes are in points, 72 to the inch: a page of 612 by 792 points becomes 1224 by
        // 1584 pixels at 144 dots per inch.
        const QSize size = (document.pagePointSize(page) * kPdfRenderDpi / 72.0).toSize();
        if (size.isEmpty())
            return failed(unreadable);
        QImage image = document.render(page, size);
        // One page that cannot be drawn gives up the whole PDF: the result lists no pages, though
        // the PNG files already written stay in the folder.
        if (image.isNull())
            return failed(unreadable);
        const QString file = QDir(outputFolder).filePath(filePrefix + u'-' + QString::number(page + 1) + QStringLiteral(".png"));
        FileSink written(file);
        // A save that fails while the sink reports no failure is the encoder's fault and is thrown
        // here; failures of the sink itself are left to throwIfFailed, which can name the cause.
        if (written.open(QIODevice::WriteOnly) && !image.save(&written, "PNG") && !written.failed())
            throw FileSystemError("A rendered PDF page could not be encoded");
        written.throwIfFailed<FileSystemError>("A rendered PDF page could not be written to the work folder");
        render.pages << file;
    }
    if (render.pages.isEmpty())
        return failed(QStringLiteral("This PDF has no pages that could be drawn. The original file is in the packet."));
    return render;
}

} // namespace reports::estate
