#pragma once

#include <QByteArray>
#include <QCoroTask>
#include <QImage>

#include <optional>

namespace reports {

// The picture's first frame, turned as its EXIF orientation says, scaled to width pixels (the
// height in proportion; a narrower picture is enlarged). A null image for bytes that are no
// picture; never throws. On the calling thread.
QImage thumbnailImage(const QByteArray& bytes, int width);

// thumbnailImage as PNG bytes. None for bytes that are no picture; never throws. Decoding runs
// on a worker thread.
QCoro::Task<std::optional<QByteArray>> makeThumbnail(QByteArray bytes, int width = 240);

} // namespace reports
