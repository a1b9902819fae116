#pragma once

class QVBoxLayout;
class QWidget;

namespace ui {

// Fills page with a frameless scroll area holding a column at most width wide, centred across a
// margin of 24, and returns the column's layout (no margins, no spacing). With centreVertically
// the column sits in the middle of the height; otherwise at the top.
QVBoxLayout* centredColumn(QWidget* page, int width, bool centreVertically);
// The same column laid straight into canvas, for a page whose own scroll area holds it.
QVBoxLayout* unscrolledCentredColumn(QWidget* canvas, int width, bool centreVertically);

} // namespace ui
