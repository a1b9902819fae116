#pragma once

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

// The pages of the PDF at path drawn at 110 dots per inch, the first ten at most, each written as
// a PNG file named by prefix and its number; their files in order. Read, drawn and written one
// page at a time on a worker thread. Throws FileSystemError for a file that cannot be read,
// drawn or written, Cancelled when the cancel is heard between pages.
QCoro::Task<std::vector<QString>> rasterisedPdfPages(QString path, QString prefix, CancelToken cancel = {},
                                                     int maxPages = kSheetPdfPageCap);

// The picture at path as a thumbnail width pixels wide (see makeThumbnail), written as the PNG
// file target; read, scaled and written on a worker thread. None when there is no such file or
// it is no picture. Throws FileSystemError for one that cannot be read or written.
QCoro::Task<std::optional<QString>> preparedPicture(QString path, int width, QString target);

} // namespace ui
