#pragma once

class QPushButton;
class QWidget;

namespace ui {

// Enter that no control of the page took presses the focused push button, or else the given
// button, while it is enabled.
void pressOnEnter(QWidget* page, QPushButton* button);

} // namespace ui
