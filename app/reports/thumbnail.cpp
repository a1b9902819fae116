/*
 * Shrinks a picture to a given width and encodes it as PNG. makeThumbnail hands the bytes to a
 * worker, where thumbnailOf calls thumbnailImage and then encodes its result; a picture that
 * cannot be read or written comes back as none.
 */
#include "app/reports/thumbnail.h"

#include "app/diagnostics.h"
#include "app/util/run_on_worker.h"

#include <QBuffer>
#include <QCoroFuture>
#include <QImage>
#include <QImageReader>
#include <QImageWriter>

namespace reports {

QImage thumbnailImage(const QByteArray& bytes, int width)
{
    if (width <= 0)
        return {};
    QBuffer input;
    input.setData(bytes);
    input.open(QIODevice::ReadOnly);
    QImageReader reader(&input);
    // Must be set before read(), which applies the turn; the width tested and scaled below is then
    // that of the turned picture.
    reader.setAutoTransform(true);
    const QImage frame = reader.read();
    if (frame.isNull() || frame.width() <= 0)
        return {};
    return frame.scaledToWidth(width, Qt::SmoothTransformation);
}

namespace {

std::optional<QByteArray> thumbnailOf(const QByteArray& bytes, int width)
{
    const QImage scaled = thumbnailImage(bytes, width);
    if (scaled.isNull())
        return std::nullopt;
    QByteArray png;
    QBuffer output(&png);
    output.open(QIODevice::WriteOnly);
    QImageWriter writer(&output, "png");
    if (scaled.isNull() || !writer.write(scaled))
        return std::nullopt;
    return png;
}

} // namespace

QCoro::Task<std::optional<QByteArray>> makeThumbnail(QByteArray bytes, int width)
{
    try {
        QFuture<std::optional<QByteArray>> decoding = runOnWorker([bytes, width] { return thumbnailOf(bytes, width); });
        // The await stays inside the try so that a failure it raises also ends as none.
        co_return co_await decoding;
    } catch (...) {
        recordSwallowedFailure(QStringLiteral("making a report's thumbnail"));
        co_return std::nullopt;
    }
}

} // namespace reports
