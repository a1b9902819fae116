#pragma once

#include "app/models/item_kind.h"
#include "app/ui/kit/id_rows_model.h"
#include "app/ui/screens/item_list/item_list_rows.h"

#include <QMap>
#include <QSet>

#include <functional>
#include <vector>

namespace ui {

// What the second line of an ammunition lot at its low-stock mark starts with.
QString lowStockMark();

// The visible rows of the item list's tab in front, for the list view and its painted rows.
// It holds pointers into the screen's prepared rows of the current delivery; the screen sets new
// rows whenever those change, and the model announces only what changed (a row whose pointer is
// new is drawn again), so the current row stays on its item when the item moves.
class ItemListModel : public IdRowsModel<const ListRow*> {
    Q_OBJECT
public:
    enum Role {
        keyRole = Qt::UserRole + 1, // "item-" and the id
        idRole,
        detailsRole,  // the second line, after the low-stock mark
        lowRole,      // an ammunition lot at or below its low-stock mark
        dirtyRole,    // carries the "Dirty" badge
        coverRole,    // the cover photo's file, empty without one
        selectedRole, // the row is in the selection
        dirtyBadgeKeyRole, // "dirty-badge-" and the id while the row carries the badge, else none
    };

    explicit ItemListModel(const models::TableItemKind& kind, QObject* parent = nullptr);

    const models::TableItemKind& kind() const { return kind_; }

    // Whether a row carries the "Dirty" badge; asked only for the rows drawn, once per row.
    using DirtyTest = std::function<bool(const data::Record&)>;

    // New visible rows (setRows), the cover files by item id and the test of the dirty badge
    // (none: no row carries it). The rows shown until now must still be alive when new ones are
    // set.
    void setCovers(QMap<QString, QString> coverFiles);
    void setDirtyTest(DirtyTest test);
    // The selection: the rows show a selection mark while it is not empty.
    void setSelection(const QSet<QString>& selected);
    bool selecting() const { return !selected_.isEmpty(); }

    const ListRow* rowAt(int index) const;

    QVariant data(const QModelIndex& index, int role) const override;

protected:
    QString idOf(const ListRow* const& row) const override { return row->id; }
    void rowLeaving(const ListRow* const& row) override { dirty_.remove(row->id); }

private:
    void refreshAll();
    bool isDirty(const ListRow& row) const;

    const models::TableItemKind& kind_;
    QMap<QString, QString> covers_;
    DirtyTest dirtyTest_;
    // The answers of dirtyTest_ so far, by item id.
    mutable QHash<QString, bool> dirty_;
    QSet<QString> selected_;
};

} // namespace ui
