#pragma once

#include "app/reports/layout/block.h"
#include "app/reports/layout/document.h"

#include <QString>

namespace reports {

// The line at the foot of every page of a report that holds serial numbers, values and
// purchase details.
extern const QString pdfConfidentialityNotice;

// "Page 2 of 5".
QString pdfPageOf(const layout::PageNumber& number);

// The foot of a report page: spaceAbove points, a thin light-grey rule, spaceBelow points, then
// the note filling the width on the left and, 12 points to its right, the page text in 7.5 pt
// dark grey.
layout::BlockPtr pdfPageFooter(layout::BlockPtr note, const QString& pageText, double spaceAbove, double spaceBelow);

} // namespace reports
