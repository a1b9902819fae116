#pragma once

#include <QWidget>

class AppState;
class QCheckBox;

namespace ui {

class AppDropdown;

// The lock options of the settings screen on the desktop hosts: lock when minimised, lock when
// the session locks, and the idle lock. Elsewhere it takes no space.
class WindowsLockSettings : public QWidget {
    Q_OBJECT
public:
    explicit WindowsLockSettings(AppState& state, QWidget* parent = nullptr);

    // The texts of the session-lock row on this host.
    static QString sessionLockTitle();
    static QString sessionLockSubtitle();
    // The label of an idle-lock choice: "N minutes", or "Off" for 0.
    static QString idleChoiceLabel(int minutes);

private:
    void refresh();

    AppState& state_;
    QCheckBox* minimize_ = nullptr;
    QCheckBox* session_ = nullptr;
    AppDropdown* idle_ = nullptr;
};

} // namespace ui
