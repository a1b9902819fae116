#pragma once

class QObject;
class QPushButton;
class QWidget;

namespace ui {

// Enter that no control of the page took presses the focused push button, or else the given
// button, while it is enabled.
void pressOnEnter(QWidget* page, QPushButton* button);

// From now until owner goes, Enter and Return on a focused, enabled push or tool button press
// it, in every window of the program, as Space does. Checkable buttons, which Space toggles, and
// tool buttons with a menu of their own are left alone.
void pressFocusedButtonsOnEnter(QObject* owner);

} // namespace ui
