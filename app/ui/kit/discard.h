#pragma once

class QLayout;
class QWidget;

namespace ui {

// Takes a widget off the page at once and deletes it once the event under way is done: the
// event may have come from the widget itself.
void discard(QWidget* widget);

// Empties the layout: its widgets, and those of the layouts nested in it, are discarded.
void discardContents(QLayout* layout);

} // namespace ui
