#include "app/ui/screens/home/attention_list_model.h"

#include "app/ui/screens/home/attention_rows.h"

namespace ui {

AttentionListModel::AttentionListModel(QObject* parent) : QAbstractListModel(parent) {}

void AttentionListModel::setList(std::shared_ptr<const AttentionList> list, QDateTime today)
{
    beginResetModel();
    list_ = std::move(list);
    today_ = std::move(today);
    endResetModel();
}

const AttentionRow* AttentionListModel::rowAt(int row) const
{
    if (!list_ || row < 0 || row >= int(list_->rows.size()))
        return nullptr;
    return &list_->rows[size_t(row)];
}

int AttentionListModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() || !list_ ? 0 : int(list_->rows.size());
}

QVariant AttentionListModel::data(const QModelIndex& index, int role) const
{
    const AttentionRow* row = rowAt(index.row());
    if (!row)
        return {};
    using Kind = AttentionRow::Kind;
    switch (role) {
    case kindRole:
        return int(row->kind);
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        if (row->kind == Kind::cleaning)
            return row->entry->title();
        if (row->kind == Kind::lowLot)
            return lowLotTitle(*row->lot);
        return row->text;
    case subtitleRole:
        if (row->kind == Kind::cleaning)
            return cleaningSubtitle(*row->entry, today_);
        if (row->kind == Kind::lowLot)
            return lowLotSubtitle(*row->lot);
        return row->note;
    case idRole:
        if (row->kind == Kind::cleaning)
            return row->entry->id();
        if (row->kind == Kind::lowLot)
            return row->lot->value(QStringLiteral("id")).toString();
        return {};
    case keyRole:
        if (row->kind == Kind::lowLot)
            return QStringLiteral("low-ammo-") + row->lot->value(QStringLiteral("id")).toString();
        return {};
    default:
        return {};
    }
}

} // namespace ui

#include "moc_attention_list_model.cpp"
