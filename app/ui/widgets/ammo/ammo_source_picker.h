#pragma once

#include "app/data/record.h"
#include "app/data/repository.h"

#include <QPointer>
#include <QWidget>

#include <optional>

class QPushButton;

namespace ui {

class LotDropdown;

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
