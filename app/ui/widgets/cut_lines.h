#pragma once

#include <QFont>
#include <QString>
#include <QStringList>

#include <vector>

class QAbstractItemView;
class QHelpEvent;
class QRect;

namespace ui {

// A line of text that a list's delegate paints in a row, cut with an ellipsis where it does not
// fit: its text whole, its font and the room it is painted in, on one line or wrapped to a few.
struct PaintedLine {
    QString text;
    QFont font;
    int width = 0;
    int lines = 1;
};

// Whether the line is painted cut short.
bool isCut(const PaintedLine& line);

// The tool tip of a painted row (a delegate's helpEvent): when any of its lines is cut short, the
// lines whole, one to a line, under the pointer, and true; otherwise nothing is shown, and false.
bool showCutLinesWhole(QHelpEvent* event, QAbstractItemView* view, const QRect& row,
                       const std::vector<PaintedLine>& lines);

// What a screen reader says of a painted row beside its title (a model's
// Qt::AccessibleDescriptionRole): its other lines whole, one to a line, the empty ones left out.
QString rowDescription(QStringList lines);

} // namespace ui
