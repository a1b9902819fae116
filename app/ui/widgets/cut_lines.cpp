/*
 * Measures painted lines with their own fonts to tell which are cut, and from that decides on a
 * row's tool tip.
 */
#include "app/ui/widgets/cut_lines.h"

#include <QAbstractItemView>
#include <QFontMetrics>
#include <QHelpEvent>
#include <QToolTip>

#include <algorithm>

namespace ui {

bool isCut(const PaintedLine& line)
{
    if (line.text.isEmpty())
        return false;
    const QFontMetrics metrics(line.font);
    if (line.lines <= 1)
        return metrics.horizontalAdvance(line.text) > line.width;
    const QRect room(0, 0, std::max(0, line.width), 1 << 20);
    // Wraps the text in a nearly endless height and compares: with a line spacing of 16 and two
    // lines allowed, text needing 48 exceeds 32 and is cut.
    return metrics.boundingRect(room, Qt::TextWordWrap, line.text).height() > line.lines * metrics.lineSpacing();
}

bool showCutLinesWhole(QHelpEvent* event, QAbstractItemView* view, const QRect& row,
                       const std::vector<PaintedLine>& lines)
{
    if (std::none_of(lines.begin(), lines.end(), isCut))
        return false;
    QStringList whole;
    for (const PaintedLine& line : lines)
        whole << line.text;
    QToolTip::showText(event->globalPos(), whole.join(u'\n'), view->viewport(), row);
    return true;
}

QString rowDescription(QStringList lines)
{
    lines.removeAll(QString());
    return lines.join(u'\n');
}

} // namespace ui
