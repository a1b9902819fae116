#pragma once

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <optional>

class QLabel;
class QLineEdit;
class QListView;

namespace ui {

class FieldFrame;

// One entry of a drop-down: the value it stands for (an invalid QVariant for none) and its text.
// Entries whose texts look alike carry a second line that tells them apart (detail), shown under
// the text in the menu, in a fixed-width face for a serial number (detailFixedPitch).
struct AppDropdownItem {
    QVariant value;
    QString label;
    QString detail{};
    bool detailFixedPitch = false;
};

// The application's drop-down selector: the current value's text with an arrow, and a menu of
// the entries under it. The owner keeps the value: a pick is only reported (picked), and the
// shown value changes when the owner sets it. The field shows the entry's text on one line, cut
// with an ellipsis. The menu opens under the field, as high as its entries need up to
// menuMaxHeight, and over the field only where it would leave the screen under it. Space, Enter,
// Alt+Down and F4 open the menu; in the menu the arrows move, Enter picks, and Escape or Alt+Left
// close it, leaving the keyboard in the field. The menu is a view over the entries that makes
// only the rows in sight, so a list of thousands opens at once. A long menu opens with a find
// box that has the keyboard: what is typed there keeps the entries whose text or second line
// contains it, ignoring case, while the arrows, Enter and Escape act on the list as before.
class AppDropdown : public QWidget {
    Q_OBJECT
public:
    // The menu builds up to this many entries as plain rows; more scroll in a list built lazily,
    // under a find box.
    static constexpr int plainRowLimit = 60;
    // The menu is never higher; a long one, which scrolls, is this high, its find box included.
    static constexpr int menuMaxHeight = 340;

    explicit AppDropdown(const QString& label = {}, bool compact = false, QWidget* parent = nullptr);
    ~AppDropdown() override;

    void setItems(const QList<AppDropdownItem>& items);
    // Asks for the width that shows the longest of the entries set now whole. Given less, the
    // field cuts its text with an ellipsis, as it always does.
    void fitWidthToItems();
    QSize sizeHint() const override;
    const QList<AppDropdownItem>& items() const { return items_; }
    void setValue(const QVariant& value);
    const QVariant& value() const { return value_; }
    void setLabel(const QString& label);
    QString label() const;
    void setHint(const std::optional<QString>& hint);
    void setErrorText(const std::optional<QString>& error);
    std::optional<QString> errorText() const;

    // The text shown: the label of the first entry with the value, else the hint, else "—".
    QString shownText() const;
    bool isOpen() const { return open_; }
    // The open menu's list; none while closed.
    QListView* menuList() const;
    // The open long menu's find box; none while closed and for a short menu.
    QLineEdit* findBox() const;
    // Whether the entries matching what the find box holds are still being looked for.
    bool isFinding() const;
    void toggle();
    void openMenu();
    void closeMenu();
    // Picks the entry at the index as the user would.
    void pickIndex(int index);

signals:
    void picked(const QVariant& value);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // How high the menu is and whether it opens over the field rather than under it.
    struct MenuRoom {
        int height = 0;
        bool above = false;
    };
    MenuRoom menuRoom(int wanted) const;
    void note(bool open);
    void refreshField();

    bool compact_;
    // The width of the longest entry's text when the field asks for it; 0 when it does not.
    int itemsWidth_ = 0;
    FieldFrame* frame_ = nullptr;
    QFrame* box_;
    QLabel* text_;
    QLabel* arrow_;
    QList<AppDropdownItem> items_;
    QVariant value_;
    std::optional<QString> hint_;
    QPointer<QFrame> menu_;
    bool open_ = false;
};

} // namespace ui
