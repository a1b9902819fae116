/*
 * Sets up a checkable, text-only tool button, marked with a dynamic property that style sheet
 * selectors can match.
 */
#include "app/ui/kit/chip.h"

namespace ui {

Chip::Chip(const QString& label, QWidget* parent) : QToolButton(parent)
{
    setText(label);
    setCheckable(true);
    setProperty("chip", true);
    setToolButtonStyle(Qt::ToolButtonTextOnly);
    setCursor(Qt::PointingHandCursor);
}

} // namespace ui

#include "moc_chip.cpp"
