#pragma once

class QWidget;

namespace ui {

class AppBar;

// Makes the bar's way back a back request on the navigator that holds page, so the top page is
// asked first whether it may be left.
void sendBackToNavigator(AppBar* bar, QWidget* page);

} // namespace ui
