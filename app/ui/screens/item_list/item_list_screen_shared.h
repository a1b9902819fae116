#pragma once

// What the files of the item list screen (item_list_screen.cpp, item_list_deliveries.cpp,
// item_list_filter_bar.cpp) share.

#include "app/ui/screens/item_list/item_list_rows.h"

#include <QString>

class AppState;

namespace ui {

// The tab of every row, the one shown when the list opens.
inline const QString allTab = QStringLiteral("All");

// Lets go of rows on the database worker that made them.
void releaseRows(const AppState& state, SectionRowsPtr rows);

} // namespace ui
