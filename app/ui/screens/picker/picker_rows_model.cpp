#include "app/ui/screens/picker/picker_rows_model.h"

#include "app/models/item_kind.h"
#include "app/ui/kit/icons.h"
#include "app/ui/kit/theme.h"
#include "app/util/run_on_worker.h"
#include "app/util/value_format.h"

#include <QBrush>

#include <algorithm>
#include <numeric>

namespace ui {

namespace {

QString rowTitle(const models::ItemKind& kind, const data::Record& record)
{
    const QString title = kind.titleOf(record).trimmed();
    return title.isEmpty() ? QStringLiteral("Untitled ") + kind.singular() : title;
}

QString rowSubtitle(const models::ItemKind& kind, const data::Record& record)
{
    QStringList parts;
    const QString subtitle = kind.subtitleOf(record);
    if (!subtitle.isEmpty())
        parts << subtitle;
    if (record.value(QStringLiteral("archived")).boolean().value_or(false))
        parts << QStringLiteral("Archived");
    return parts.join(QStringLiteral(" • "));
}

} // namespace

PickerRecords pickerRecords(const std::vector<const models::ItemKind*>& kinds, std::vector<data::RecordList> rows)
{
    PickerRecords made;
    for (size_t k = 0; k < kinds.size(); ++k) {
        const models::ItemKind& kind = *kinds[k];
        data::RecordList& records = rows[k];
        std::vector<QString> order;
        order.reserve(records.size());
        for (const data::Record& record : records)
            order.push_back(kind.titleOf(record).toLower());
        std::vector<size_t> places(records.size());
        std::iota(places.begin(), places.end(), size_t(0));
        std::stable_sort(places.begin(), places.end(), [&order](size_t a, size_t b) { return order[a] < order[b]; });
        data::RecordList sorted;
        sorted.reserve(records.size());
        std::vector<PickerRowTexts> texts;
        texts.reserve(records.size());
        for (const size_t place : places) {
            const data::Record& record = records[place];
            texts.push_back({QStringLiteral("pick-") + kind.id() + QLatin1Char('-') + record.value(QStringLiteral("id")).toString(),
                             rowTitle(kind, record), rowSubtitle(kind, record),
                             (kind.titleOf(record) + QLatin1Char(' ') + kind.subtitleOf(record)).toLower()});
            sorted.push_back(std::move(records[place]));
        }
        made.headings << kind.plural();
        made.rows.push_back(std::move(sorted));
        made.texts.push_back(std::move(texts));
    }
    return made;
}

PickerRowsModel::PickerRowsModel(QObject* parent)
    : QAbstractListModel(parent), chevron_(makeIcon(Icon::chevronRight, currentTheme().scheme.onSurfaceVariant))
{
}

PickerRowsModel::~PickerRowsModel()
{
    releaseOnWorker(std::move(texts_));
}

void PickerRowsModel::setTexts(QStringList headings, std::vector<std::vector<PickerRowTexts>> texts)
{
    headings_ = std::move(headings);
    releaseOnWorker(std::exchange(texts_, std::move(texts)));
    setQuery(QString());
}

void PickerRowsModel::setQuery(const QString& query)
{
    const QStringList words = searchWords(query);
    beginResetModel();
    shown_.clear();
    for (int k = 0; k < int(texts_.size()); ++k) {
        bool headed = false;
        for (int r = 0; r < int(texts_[size_t(k)].size()); ++r) {
            if (!containsWords(texts_[size_t(k)][size_t(r)].searched, words))
                continue;
            if (!std::exchange(headed, true))
                shown_.push_back({k, -1});
            shown_.push_back({k, r});
        }
    }
    endResetModel();
}

void PickerRowsModel::setSelection(bool selecting, std::vector<Position> selected)
{
    selecting_ = selecting;
    selected_ = std::move(selected);
    if (!shown_.empty())
        emit dataChanged(index(0), index(int(shown_.size()) - 1));
}

int PickerRowsModel::rowOf(Position position) const
{
    const auto found = std::find_if(shown_.begin(), shown_.end(), [&](const Shown& shown) {
        return shown.kind == position.first && shown.row == position.second;
    });
    return found == shown_.end() ? -1 : int(found - shown_.begin());
}

bool PickerRowsModel::isSelected(Position position) const
{
    return std::find(selected_.begin(), selected_.end(), position) != selected_.end();
}

int PickerRowsModel::rowCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : int(shown_.size());
}

Qt::ItemFlags PickerRowsModel::flags(const QModelIndex& index) const
{
    if (!index.isValid() || shown_[size_t(index.row())].row < 0)
        return Qt::NoItemFlags;
    return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
}

QVariant PickerRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= int(shown_.size()))
        return {};
    const Shown& shown = shown_[size_t(index.row())];
    if (shown.row < 0)
        return role == Qt::DisplayRole ? QVariant(headings_.at(shown.kind)) : QVariant();
    const PickerRowTexts& texts = texts_[size_t(shown.kind)][size_t(shown.row)];
    switch (role) {
    case Qt::DisplayRole:
        return texts.title;
    case keyRole:
        return texts.key;
    case kindRole:
        return shown.kind;
    case rowRole:
        return shown.row;
    case subtitleRole:
        return texts.subtitle;
    case Qt::CheckStateRole:
        if (!selecting_)
            return {};
        return isSelected({shown.kind, shown.row}) ? Qt::Checked : Qt::Unchecked;
    case Qt::BackgroundRole:
        if (selecting_ && isSelected({shown.kind, shown.row}))
            return QBrush(currentTheme().scheme.secondaryContainer);
        return {};
    case Qt::DecorationRole:
        return selecting_ ? QVariant() : QVariant(chevron_);
    default:
        return {};
    }
}

} // namespace ui

#include "moc_picker_rows_model.cpp"
