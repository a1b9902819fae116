#pragma once

class QPainter;
class QStyleOptionViewItem;

namespace ui {

// Paints what lies under a painted row of a long list: the accent wash of a marked row (selected
// or ticked), else the lighter one under the pointer, and the frame of the current row in a
// focused view.
void paintRowBackdrop(QPainter* painter, const QStyleOptionViewItem& option, bool marked);

} // namespace ui
