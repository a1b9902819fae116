#pragma once

#include "app/util/cancel_token.h"

#include <QString>
#include <QStringList>

#include <optional>

namespace reports::estate {

// The pages of a stored PDF drawn as PNG files, in page order, or the sentence saying why there
// are none.
struct EstatePdfRender {
    QStringList pages;              // PNG files
    std::optional<QString> message; // set when there are no pages
    bool truncated = false;         // the PDF had more than maxPages pages
};

inline constexpr int kMaxPdfPages = 100;
inline constexpr int kPdfRenderDpi = 144;

// Draws the PDF at path page by page at 144 dots per inch into PNG files named
// filePrefix + "-" + page number + ".png" in outputFolder, at most maxPages pages; on the calling
// thread, which should be a worker. Throws Cancelled when the cancel is heard between pages. A
// file that cannot be read gives a message; a page that cannot be written to the folder throws
// DiskFullError when the disk is full, FileSystemError otherwise.
EstatePdfRender renderPdfPages(const QString& path, const QString& outputFolder, const QString& filePrefix,
                               const CancelToken& cancel = {}, int maxPages = kMaxPdfPages);

} // namespace reports::estate
