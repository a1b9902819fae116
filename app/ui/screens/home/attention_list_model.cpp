#include "app/ui/screens/home/attention_list_model.h"

#include "app/ui/screens/home/attention_rows.h"
#include "app/util/run_on_worker.h"

namespace ui {

AttentionListModel::AttentionListModel(QObject* parent) : QAbstractListModel(parent) {}

AttentionListModel::~AttentionListModel()
{
    if (list_)
        releaseOnWorker(std::move(list_));
}

void AttentionListModel::setList(std::shared_ptr<const AttentionList> list, WrappedHeights heights)
{
    beginResetModel();
    std::shared_ptr<const AttentionList> old = std::exchange(list_, std::move(list));
    heights_ = std::move(heights);
    endResetModel();
    // Thousands of entries, each with its own record: their freeing would hold up the window.
    if (old)
        releaseOnWorker(std::move(old));
}

void AttentionListModel::setHeights(WrappedHeights heights)
{
    heights_ = std::move(heights);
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
    case Qt::AccessibleDescriptionRole:
        if (row->kind == Kind::note || row->wrapped < 0)
            return QString();
        return list_->wrapped[size_t(row->wrapped)].text;
    case wrappedHeightRole:
        if (row->wrapped < 0 || size_t(row->wrapped) >= heights_.heights.size())
            return 0;
        return heights_.heights[size_t(row->wrapped)];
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
