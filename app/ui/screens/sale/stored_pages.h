#pragma once

#include "app/reports/item_report.h"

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

// The pages of the PDF at path drawn at 110 dots per inch as PNG bytes, the first ten at most.
// Throws FileSystemError for a file that cannot be read or drawn.
QCoro::Task<std::vector<QByteArray>> rasterisedPdfPages(QString path, int maxPages = kSheetPdfPageCap);

// The file's bytes, or none when there is no such file. Throws FileSystemError for one that
// cannot be read.
std::optional<QByteArray> readStoredFile(const QString& path);

} // namespace ui
