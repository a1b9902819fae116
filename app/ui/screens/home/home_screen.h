#pragma once

#include "app/ui/shell/navigator.h"

#include <functional>

class AppState;
class QPushButton;
class QStackedWidget;

namespace ui {

class AppBar;
class BackupBanner;
class HomeDestinations;

// The first page of the navigator: the shell of the three tabs (the collection, the
// notifications, the administration) with its title bar, the rail of a wide window or the bottom
// bar of a narrow one, the Add button and its kind chooser, and the keyboard shortcuts. All three
// tabs stay built; only the selected one is shown.
class HomeScreen : public Page {
    Q_OBJECT
public:
    explicit HomeScreen(AppState& state, QWidget* parent = nullptr);

    int selectedTab() const;
    void selectTab(int index);
    bool isWide() const { return wide_; }
    bool gridEditing() const { return gridEditing_; }
    // Runs the kind chooser when the Collection tab is shown and its grid is not being edited.
    void addAnything();
    void openSettings();

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    // Takes AppState's pending tab when locked or unlocked and brings the home page to the front
    // for it through the pages' own questions (leaveForTab).
    void takePendingTab();
    void setGridEditing(bool editing);
    void pushPage(QWidget* page);
    void updateLayout();
    void updateAddButton();
    void placeAddButton();
    // The home page is on top, with no panel over it: the shortcuts act.
    bool isFrontmost() const;
    void addShortcut(const QKeySequence& keys, std::function<void()> action);

    AppState& state_;
    AppBar* bar_;
    QStackedWidget* contents_;
    HomeDestinations* destinations_;
    QWidget* body_;
    QPushButton* add_;
    bool wide_ = false;
    bool gridEditing_ = false;
    bool focusedOnce_ = false;
};

} // namespace ui
