#pragma once

#include <QFrame>
#include <QList>
#include <QPointer>
#include <QString>
#include <QVariant>

#include <optional>

class QLabel;
class QListView;

namespace ui {

class FieldFrame;

// One entry of a drop-down: the value it stands for (an invalid QVariant for none) and its text.
struct AppDropdownItem {
    QVariant value;
    QString label;
};

// The application's drop-down selector: the current value's text with an arrow, and a menu of
// the entries under it. The owner keeps the value: a pick is only reported (picked), and the
// shown value changes when the owner sets it. Space, Enter, Alt+Down and F4 open the menu; in
// the menu the arrows move, Enter picks, and Escape or Alt+Left close it. The menu is a view over
// the entries that makes only the rows in sight, so a list of thousands opens at once.
class AppDropdown : public QWidget {
    Q_OBJECT
public:
    // The menu builds up to this many entries as plain rows; more scroll in a list built lazily.
    static constexpr int plainRowLimit = 60;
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
