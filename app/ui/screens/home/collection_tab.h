#pragma once

#include <QScrollArea>

class AppState;

namespace ui {

class BackupBanner;
class HomeGrid;

// The Collection tab: the backup banner, then the home grid, in one scrolling column.
class CollectionTab : public QScrollArea {
    Q_OBJECT
public:
    explicit CollectionTab(AppState& state, QWidget* parent = nullptr);

    BackupBanner* banner() const { return banner_; }
    // The grid; a tile it opens shows the item list of its section.
    HomeGrid* grid() const { return grid_; }

signals:
    // The grid entered (true) or left (false) its edit mode.
    void editingChanged(bool editing);

private:
    BackupBanner* banner_;
    HomeGrid* grid_;
};

} // namespace ui
