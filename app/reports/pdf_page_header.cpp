/*
 * Builds the row at the top of a report page, with the title on the left and the product label and
 * date on the right.
 */
#include "app/reports/pdf_page_header.h"

#include "app/reports/layout/boxes.h"
#include "app/reports/layout/row.h"
#include "app/reports/layout/text.h"
#include "app/reports/pdf_colors.h"
#include "app/reports/pdf_text.h"

namespace reports {

using namespace layout;

BlockPtr pdfPageHeader(const QString& title, const QDateTime& generated)
{
    const TextStyle titleStyle{14, true};
    const TextStyle stampStyle{9, false, pdf_colors::darkGrey};
    const QString stamp = pdfAppLabel() + QStringLiteral("  \u2022  Generated ") + pdfDate(generated);
    // The stamp keeps its content width and the title takes the rest, 12 points apart. Centring
    // them vertically lines up the two different text sizes.
    return column({row({{text(title, titleStyle), Width::flex(1)},
                        {text(stamp, stampStyle, {Qt::AlignRight}), Width::content()}},
                       Qt::AlignVCenter, 12),
                   space(8)});
}

} // namespace reports
