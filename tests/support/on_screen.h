#pragma once

#include <QLabel>
#include <QWidget>

// Whether a user could see the widget now, and so click it: shown, and laid out to a size that
// what holds it does not cut away. A widget that a delivery has just built or shown is visible at
// once, but its place comes from a layout pass that runs on a later turn of the event loop; until
// then it may have no height, and a click at its centre lands outside it.
inline bool onScreen(const QWidget* widget)
{
    return widget && widget->isVisible() && !widget->visibleRegion().isEmpty();
}

// Whether a label shows its whole text: on screen and laid out at least as large as that text. A
// label whose text changed while its screen was hidden may keep an empty place when shown again.
inline bool shownInFull(const QLabel* label)
{
    return onScreen(label) && label->width() >= label->sizeHint().width() && label->height() >= label->fontMetrics().height();
}
