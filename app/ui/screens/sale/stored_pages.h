#pragma once

#include "app/reports/item_report.h"
#include "app/util/cancel_token.h"

#include <QCoroTask>
#include <QString>

#include <optional>
#include <vector>

namespace ui {

// How stored documents become pictures of an item sheet.
inline constexpr int kSheetPdfDpi = 110;
inline constexpr int kSheetPdfPageCap = 10;
inline constexpr int kSheetPhotoWidth = 900;
inline constexpr int kSheetPictureWidth = 1600;

// The pages of the PDF at path drawn at 110 dots per inch as PNG bytes, the first ten at most,
// read and drawn on a worker thread. Throws FileSystemError for a file that cannot be read or
// drawn, Cancelled when the cancel is heard between pages.
QCoro::Task<std::vector<QByteArray>> rasterisedPdfPages(QString path, CancelToken cancel = {},
                                                        int maxPages = kSheetPdfPageCap);

// The file's bytes, read on a worker thread, or none when there is no such file. Throws
// FileSystemError for one that cannot be read.
QCoro::Task<std::optional<QByteArray>> readStoredFile(QString path);

} // namespace ui
