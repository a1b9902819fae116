#pragma once

#include <QWidget>

#include <functional>

class AppState;
class QBoxLayout;
class QLabel;
class QPushButton;

namespace ui {

class IconLabel;

// The backup line above the home grid: while a backup is due and the reminder has not been put
// off in this run, a card with "Later" and "Back up now"; otherwise one row with the date of the
// last backup. Redraws at every change of the application state.
class BackupBanner : public QWidget {
    Q_OBJECT
public:
    explicit BackupBanner(AppState& state, QWidget* parent = nullptr);

    // "Later" was pressed in this run of the program; never stored.
    static bool& laterThisRun();

    bool showsCard() const;
    // What opens the backup screen: the row, and the card's "Back up now". Disabled until that
    // screen is connected.
    void setBackupOpener(std::function<void()> open);

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    static constexpr int narrowWidth = 600;
    void refresh();

    AppState& state_;
    QWidget* row_;
    IconLabel* rowIcon_;
    QLabel* rowText_;
    QWidget* card_;
    QLabel* cardMessage_;
    QBoxLayout* cardBody_ = nullptr;
    std::function<void()> openBackup_;
};

} // namespace ui
