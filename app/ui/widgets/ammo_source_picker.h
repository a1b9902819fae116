#pragma once

#include "app/data/record.h"
#include "app/data/repository.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QFrame;
class QLabel;
class QLineEdit;
class QListWidget;
class QPushButton;

namespace ui {

class FieldFrame;

// One of the picker's two lists of lots: a field showing the chosen lot, and under it, while
// open, a panel with a search box, a count line and the lots that match the search. The search
// is emptied whenever the panel closes.
class LotDropdown : public QWidget {
    Q_OBJECT
public:
    LotDropdown(const QString& id, const QString& label, const QString& emptyText, data::RecordList lots,
                QWidget* parent = nullptr);

    const QString& listId() const { return id_; }
    const data::RecordList& lots() const { return lots_; }
    void setSelectedId(const std::optional<QString>& id);
    void setOpen(bool open);
    bool isOpen() const { return open_; }

    QPushButton* field() const { return field_; }
    QString fieldText() const;
    QLineEdit* searchField() const { return search_; }
    QListWidget* list() const { return list_; }
    // The ids of the lots shown in the panel, in order.
    QStringList shownIds() const;

signals:
    void toggleRequested();
    void closeRequested();
    void lotPicked(const QString& id);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void refreshField();
    void refreshPanel();
    void pickCurrent();

    QString id_;
    QString emptyText_;
    data::RecordList lots_;
    std::optional<QString> selectedId_;
    bool open_ = false;
    FieldFrame* frame_;
    QPushButton* field_;
    QLabel* value_;
    QLabel* arrow_;
    QFrame* panel_;
    QLineEdit* search_;
    QLabel* count_;
    QListWidget* list_;
    QLabel* noMatch_;
};

// Where the rounds of a new round-log entry came from: a New Ammo Entry, a lot of the item's
// calibre or a lot of another calibre, among the lots that have rounds. At most one list is open;
// an open list counts as an open drop-down. The picker keeps no choice: the screen holds it and
// sets it back after each pick.
class AmmoSourcePicker : public QWidget {
    Q_OBJECT
public:
    enum class List { matching, other };

    // lots: in the order to offer them; caliber: the item's, trimmed (empty when none).
    AmmoSourcePicker(data::RecordList lots, const QString& caliber, std::optional<QString> selected,
                     QWidget* parent = nullptr);
    ~AmmoSourcePicker() override;

    void setSelected(const std::optional<QString>& selected);
    const std::optional<QString>& selected() const { return selected_; }
    std::optional<List> openList() const { return open_; }
    void setOpen(std::optional<List> list);

    QPushButton* newAmmoButton() const { return newAmmo_; }
    LotDropdown* dropdown(List list) const { return list == List::matching ? matching_ : other_; }

signals:
    void picked(const QString& value);

private:
    void pick(const QString& value);
    void refreshNewAmmo();

    std::optional<QString> selected_;
    std::optional<List> open_;
    QPushButton* newAmmo_;
    LotDropdown* matching_;
    LotDropdown* other_;
};

} // namespace ui
