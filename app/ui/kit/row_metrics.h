#pragma once

#include <QFont>

class QColor;
class QPainter;
class QRect;
class QString;

namespace ui {

// The measures of the painted rows of every list, declared here once: each row delegate takes
// its paddings, symbol sizes, line boxes, row heights and fonts from here, so that lists drawn
// by different delegates keep to the same measures and a change of one shows everywhere.
struct RowMetrics {
    // From a row's edges to its content, and between its parts (symbol, texts, end).
    static constexpr int sidePadding = 16;
    static constexpr int gap = 16;
    // Above and below the texts of a row whose height follows its lines.
    static constexpr int verticalPadding = 10;
    // The same in a compact row (an entry of the A&D ledger), whose texts keep to the view's font.
    static constexpr int compactPadding = 5;
    // Between two lines of text in a row.
    static constexpr int lineGap = 2;

    // Symbols: a row's leading icon and the chevron of rows that open a page; the smaller tick
    // and action symbols of menus and previews; the marks inside a row.
    static constexpr int iconSize = 24;
    static constexpr int tileChevronSize = 20;
    static constexpr int smallIconSize = 20;
    static constexpr int markSize = 16;
    // A picture leading a row of the item list.
    static constexpr int pictureSize = 56;

    // The boxes of a title line and of the line under it, in rows of fixed height.
    static constexpr int titleLine = 24;
    static constexpr int secondLine = 20;
    // The space a heading row keeps above and below its text.
    static constexpr int headingAbove = 16;
    static constexpr int headingBelow = 4;
    // How far a row stands in under the group row it belongs to.
    static constexpr int indent = 24;

    // Row heights of the lists whose rows are all one height.
    static constexpr int menuRow = 40;        // a drop-down's entry of one line
    static constexpr int choiceRow = 44;      // an entry of a choice sheet
    static constexpr int suggestionRow = 48;  // a suggestion under a text box
    static constexpr int pickerRow = 56;      // the item picker
    static constexpr int noticeRow = 64;      // the least height of a notification
    static constexpr int itemRow = 72;        // the item list

    // The text styles of a row's lines.
    enum class Text {
        title,       // 16 px
        titleMedium, // 16 px, medium weight
        body,        // 14 px: second lines, wrapped notes
        bodyMedium,  // 14 px, medium weight: warnings, headings
        bodyBold,    // 14 px, bold: headings of the picker, the low-stock mark
        small,       // 12 px: details under a short title, notes under a heading
        badge,       // 11 px, bold: a badge beside a title
        compactTitle, // the view's own font: a compact row's title
        compactLine,  // nine tenths of the view's font: the lines under a compact row's title
    };
    // The font of that style, made from the view's font.
    static QFont font(const QFont& base, Text text);
};

// Paints one line of a row's text in the box, in the middle of its height, cut with an ellipsis
// where it does not fit.
void drawRowLine(QPainter* painter, const QRect& box, const QFont& font, const QColor& colour, const QString& text);

} // namespace ui
