#pragma once

#include <Qt>

class QWidget;

namespace ui {

// Gives the keyboard back to control, which had it before something covered it (a page or a
// modal panel). A control that can take it has it at once. One that is only disabled for the
// moment (busy until the action that covered it has ended) has it once it is enabled again: the
// keyboard waits on park meanwhile, so that no other control takes what is typed, and stays
// wherever the user put it since. A control hidden or gone leaves the keyboard where the window
// puts it.
void giveKeyboardBack(QWidget* control, QWidget* park, Qt::FocusReason reason);

} // namespace ui
