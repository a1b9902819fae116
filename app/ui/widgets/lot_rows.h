#pragma once

#include "app/data/record.h"
#include "app/ui/kit/id_rows_model.h"

#include <QStyledItemDelegate>

#include <optional>

namespace ui {

// The lots a lot drop-down shows for its search, as pointers into the drop-down's lots: each row
// the lot's label over "N on hand", its lot number and packaging, and the check mark on the lot
// chosen.
class LotRowsModel : public IdRowsModel<const data::Record*> {
    Q_OBJECT
public:
    enum Role {
        idRole = Qt::UserRole + 1,
        subtitleRole,
        chosenRole, // the lot is the one chosen
    };

    using IdRowsModel::IdRowsModel;

    void setChosenId(const std::optional<QString>& id);
    QString idAt(int row) const;

    QVariant data(const QModelIndex& index, int role) const override;

protected:
    QString idOf(const data::Record* const& lot) const override;

private:
    std::optional<QString> chosen_;
};

// Paints a lot row: the label and, under it, the line of lotSubtitle, each cut with an ellipsis;
// the chosen lot's check mark in front; the current (selected) row on a tinted ground with rounded
// corners. Every row is as high as two lines.
class LotRowDelegate : public QStyledItemDelegate {
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override;
    QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override;
};

// The line under a lot's label: "1,200 on hand", then " • Lot " and its number and " • " and its
// packaging when they are not blank.
QString lotSubtitle(const data::Record& lot);

} // namespace ui
