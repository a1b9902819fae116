#pragma once

#include <QCoroTask>
#include <QPointer>

class AppState;

namespace ui {

class HomeScreen;

// Brings the home page to the front for a requested tab without losing typed input: waits while
// the program is locked or a file dialog is open, closes the dialogs and sheets over the pages
// with no result, then asks the pages from the top to leave; a page that stays (the user keeps
// editing) ends the walk there. The tab is selected in any case.
QCoro::Task<> leaveForTab(QPointer<HomeScreen> home, AppState* state, int tab);

// A file dialog of this program is open.
bool fileDialogOpen();

} // namespace ui
