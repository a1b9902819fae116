/*
 * Builds the foot of a report page from a note and a page text, and holds the confidentiality
 * wording that a report can pass as that note.
 */
#include "app/reports/pdf_page_footer.h"

#include "app/reports/layout/boxes.h"
#include "app/reports/layout/row.h"
#include "app/reports/layout/text.h"
#include "app/reports/pdf_colors.h"
#include "app/util/value_format.h"

namespace reports {

using namespace layout;

const QString pdfConfidentialityNotice = QStringLiteral(
    "CONFIDENTIAL - This report contains sensitive data (serial numbers, NFA tax stamps, values and purchase "
    "details). Store, print and share it securely.");

QString pdfPageOf(const PageNumber& number)
{
    return QStringLiteral("Page ") + formatInt(number.page) + QStringLiteral(" of ") + formatInt(number.count);
}

BlockPtr pdfPageFooter(BlockPtr note, const QString& pageText, double spaceAbove, double spaceBelow)
{
    const TextStyle pageStyle{7.5, false, pdf_colors::darkGrey};
    // The page text takes its content width first and the note gets what is left. With 700 points
    // across and a page text 50 wide, the note has 700 - 12 - 50 = 638.
    return column({space(spaceAbove), rule(0.5, pdf_colors::lightGrey), space(spaceBelow),
                   row({{std::move(note), Width::flex(1)}, {text(pageText, pageStyle, {Qt::AlignRight}), Width::content()}},
                       Qt::AlignTop, 12)});
}

} // namespace reports
