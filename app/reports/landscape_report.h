#pragma once

#include "app/reports/layout/document.h"

#include <QDateTime>
#include <QString>

#include <memory>

namespace reports {

// A document of one run of US Letter landscape pages (margins 32 points left and right, 28 top
// and bottom) with pdfPageHeader(pageTitle, generated) and the footer on every page; titled
// documentTitle and made by pdfAppLabel().
std::shared_ptr<const layout::Document> landscapeReport(const QString& documentTitle, const QString& pageTitle,
                                                        const QDateTime& generated, layout::PageFurniture footer,
                                                        layout::BlockList body);

} // namespace reports
