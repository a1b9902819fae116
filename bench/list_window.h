#pragma once

#include "app/models/home_layout.h"

class AppState;
class QWidget;
namespace ui {
class Navigator;
}

namespace bench {

// Shows the window at the program's size with a navigator in it, as the home opens the item list,
// and gives the navigator.
ui::Navigator* showListWindow(QWidget& window, AppState& state);

// The home section that holds every firearm.
models::HomeSection everyFirearm();

} // namespace bench
