#pragma once

#include "app/models/item_kind.h"
#include "app/ui/screens/item_list/item_list_rows.h"

#include <QAbstractListModel>
#include <QMap>
#include <QSet>

#include <functional>
#include <vector>

namespace ui {

// The visible rows of the item list's tab in front, for the list view and its painted rows.
// It holds pointers into the screen's prepared rows of the current delivery; the screen sets new
// rows whenever those change.
class ItemListModel : public QAbstractListModel {
    Q_OBJECT
public:
    enum Role {
        keyRole = Qt::UserRole + 1, // "item-" and the id
        idRole,
        detailsRole,  // the second line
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

    // New visible rows, the cover files by item id and the test of the dirty badge (none: no
    // row carries it). The rows shown until now must still be alive when new ones are set.
    void setRows(std::vector<const ListRow*> rows);
    void setCovers(QMap<QString, QString> coverFiles);
    void setDirtyTest(DirtyTest test);
    // The selection: the rows show a selection mark while it is not empty.
    void setSelection(const QSet<QString>& selected);
    bool selecting() const { return !selected_.isEmpty(); }

    const std::vector<const ListRow*>& rows() const { return rows_; }
    const ListRow* rowAt(int index) const;
    int indexOfId(const QString& id) const;

    int rowCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;

private:
    void refreshAll();
    bool isDirty(const ListRow& row) const;

    const models::TableItemKind& kind_;
    std::vector<const ListRow*> rows_;
    QMap<QString, QString> covers_;
    DirtyTest dirtyTest_;
    // The answers of dirtyTest_ so far, by item id.
    mutable QHash<QString, bool> dirty_;
    QSet<QString> selected_;
};

} // namespace ui
