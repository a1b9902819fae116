#pragma once

#include "app/data/record.h"
#include "app/ui/kit/id_rows_model.h"

#include <optional>

namespace models {
class TableItemKind;
}

namespace ui {

// One row of the archive page: a kind's heading with its number of archived items, or one
// archived item as its kind's live list delivered it.
struct ArchiveRow {
    const models::TableItemKind* kind = nullptr;
    int count = 0;                       // a heading's number
    std::optional<data::Record> record{}; // none: the heading
    bool operator==(const ArchiveRow&) const = default;
};

// The archive page's rows for its list view and TileDelegate: per kind a heading, "Firearms (2)",
// then its items, each with the kind's symbol, its title, the reason as a warning when it was
// lost or stolen, the line of ArchiveScreen::detailLine, and room at its end for "Restore". The
// texts are made for the rows drawn only.
class ArchiveRowsModel : public IdRowsModel<ArchiveRow> {
    Q_OBJECT
public:
    // The width kept free at a row's end for its "Restore" button.
    static constexpr int restoreRoom = 120;

    using IdRowsModel::IdRowsModel;

    // The item shown at that row; none for a heading or a row out of range.
    const ArchiveRow* itemAt(int row) const;
    // The row of the archived item of that kind and id, or -1.
    int rowOfItem(const models::TableItemKind& kind, const QString& id) const;

    Qt::ItemFlags flags(const QModelIndex& index) const override;
    QVariant data(const QModelIndex& index, int role) const override;

protected:
    QString idOf(const ArchiveRow& row) const override;
};

// An archived item's title: the trimmed title, or "Untitled " and the kind's singular name.
QString archivedTitle(const models::TableItemKind& kind, const data::Record& row);

} // namespace ui
