#pragma once

#include <QScrollArea>

class AppState;

namespace ui {

class BackupBanner;

// The Collection tab: the backup banner, then the home grid, in one scrolling column.
class CollectionTab : public QScrollArea {
    Q_OBJECT
public:
    explicit CollectionTab(AppState& state, QWidget* parent = nullptr);

    BackupBanner* banner() const { return banner_; }

signals:
    // The grid entered (true) or left (false) its edit mode.
    void editingChanged(bool editing);

private:
    BackupBanner* banner_;
};

} // namespace ui
