#pragma once

#include "app/reports/layout/table.h"
#include "app/reports/pdf_colors.h"

namespace reports {

// The table look of every report: thin light-grey lines around and between the cells and a
// pale grey header row.
inline layout::TableStyle pdfGridStyle(Qt::Alignment verticalAlign = Qt::AlignTop, bool fillWidth = true)
{
    layout::TableStyle style;
    style.fillWidth = fillWidth;
    style.lineColor = pdf_colors::lightGrey;
    style.lineWidth = 0.5;
    style.headerFill = pdf_colors::paleGrey;
    style.verticalAlign = verticalAlign;
    return style;
}

} // namespace reports
