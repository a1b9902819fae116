#pragma once

#include "app/ui/kit/icons.h"

#include <QString>

#include <array>

namespace ui {

// One tab of the home screen: the destination's label, the title bar's text and its icon.
struct HomeTab {
    QString label;
    QString title;
    Icon icon;
};

inline constexpr int collectionTab = 0;
inline constexpr int notificationsTab = 1;
inline constexpr int adminTab = 2;

// The three tabs in index order.
const std::array<HomeTab, 3>& homeTabs();

} // namespace ui
