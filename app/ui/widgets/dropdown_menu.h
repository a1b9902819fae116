#pragma once

#include <QFrame>

#include <functional>

class QLineEdit;
class QListView;

namespace ui {

// A drop-down's menu window: a pop-up that closes on a click outside, which goes no further. Its
// find box, when it has one, keeps the keyboard and hands the list the keys that move in it.
class DropdownMenu : public QFrame {
public:
    explicit DropdownMenu(QWidget* owner);

    std::function<void()> onHidden;
    // Picks the list's current row.
    std::function<void()> onEnter;
    QListView* list = nullptr;
    QLineEdit* find = nullptr;

protected:
    void hideEvent(QHideEvent* event) override;
    // Alt+Left, the other back key, closes the menu before its list can take it as an arrow.
    bool eventFilter(QObject* watched, QEvent* event) override;
};

} // namespace ui
