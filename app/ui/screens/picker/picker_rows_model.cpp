/*
 * Turns records into display and search texts, orders them, and serves the matching ones as a flat
 * list of headings and rows. Each kind's records go through PickerKindRead::add and then
 * pickerOrdered, and setTexts takes the results. Shown rows hold only places in texts_, so they
 * must never outlive the texts they index. Ticks are kept by position rather than by shown row,
 * which lets them survive a change of query.
 */
#include "app/ui/screens/picker/picker_rows_model.h"

#include "app/data/free_where_made.h"
#include "app/models/item_kind.h"
#include "app/ui/kit/icons.h"
#include "app/ui/kit/kind_icon.h"
#include "app/ui/kit/theme.h"
#include "app/util/run_on_worker.h"
#include "app/util/value_format.h"

#include <algorithm>
#include <numeric>

namespace ui {

namespace {

QString rowSubtitle(const QString& subtitle, const data::Record& record)
{
    // Without a subtitle the separator goes too: "Home" on an archived record gives "Home •
    // Archived", an empty one just "Archived". A missing flag counts as not archived.
    QStringList parts;
    if (!subtitle.isEmpty())
        parts << subtitle;
    if (record.value(QStringLiteral("archived")).boolean().value_or(false))
        parts << QStringLiteral("Archived");
    return parts.join(QStringLiteral(" • "));
}

} // namespace

void PickerKindRead::add(const models::ItemKind& kind, const data::Record& record)
{
    const QString title = kind.titleOf(record);
    const QString subtitle = kind.subtitleOf(record);
    const QString shownTitle = title.trimmed();
    texts.rows.push_back({record.value(QStringLiteral("id")).toString(),
                          shownTitle.isEmpty() ? QStringLiteral("Untitled ") + kind.singular() : shownTitle,
                          rowSubtitle(subtitle, record), (title + QLatin1Char(' ') + subtitle).toLower()});
    order.push_back(title.toLower());
}

PickerKindTexts pickerOrdered(PickerKindRead read)
{
    std::vector<size_t> places(read.texts.rows.size());
    std::iota(places.begin(), places.end(), size_t(0));
    // Places are sorted instead of rows because the sort keys lie in a separate list: order {"b",
    // "a", "a"} gives places {1, 2, 0}. Rows are moved out only once the comparing is done.
    std::stable_sort(places.begin(), places.end(), [&read](size_t a, size_t b) { return read.order[a] < read.order[b]; });
    PickerKindTexts sorted{std::move(read.texts.kindId), std::move(read.texts.heading), {}};
    sorted.rows.reserve(places.size());
    for (const size_t place : places)
        sorted.rows.push_back(std::move(read.texts.rows[place]));
    return sorted;
}

PickerRowsModel::PickerRowsModel(QObject* parent) : IdRowsModel(parent) {}

PickerRowsModel::~PickerRowsModel()
{
    data::freeWhereMade(std::move(texts_), data::MadeOn::pool(), data::HeldSize::ordinary);
}

void PickerRowsModel::setTexts(std::vector<PickerKindTexts> texts)
{
    // The rows shown name places in the texts they were shown with: they go before those do.
    setRows({});
    // After the swap the parameter holds the old texts, which are handed off last, when no row
    // refers to them. icons_ is rebuilt in step, as data() indexes it by kind.
    std::swap(texts_, texts);
    icons_.clear();
    for (const PickerKindTexts& kind : texts_)
        icons_.push_back(makeIcon(kindIcon(kind.kindId), &ColorScheme::onSurfaceVariant));
    setRows(matching());
    data::freeWhereMade(std::move(texts), data::MadeOn::pool(), data::HeldSize::ordinary);
}

void PickerRowsModel::setQuery(const QString& query)
{
    QStringList words = searchWords(query);
    if (words == words_)
        return;
    words_ = std::move(words);
    setRows(matching());
}

QString PickerRowsModel::idOf(const PickerShownRow& row) const
{
    const PickerKindTexts& kind = texts_[size_t(row.kind)];
    return row.row < 0 ? QStringLiteral("heading-") + kind.kindId : kind.rows[size_t(row.row)].id;
}

std::vector<PickerShownRow> PickerRowsModel::matching() const
{
    std::vector<PickerShownRow> shown;
    for (int k = 0; k < int(texts_.size()); ++k) {
        const std::vector<PickerRowTexts>& rows = texts_[size_t(k)].rows;
        bool headed = false;
        for (int r = 0; r < int(rows.size()); ++r) {
            if (!containsWords(rows[size_t(r)].searched, words_))
                continue;
            // The heading goes in just before the kind's first match, so a kind without matches
            // has none. Matches at rows 0 and 2 of kind 1 give {1, -1}, {1, 0}, {1, 2}, the
            // ascending order rowOf() searches by.
            if (!std::exchange(headed, true))
                shown.push_back({k, -1});
            shown.push_back({k, r});
        }
    }
    return shown;
}

void PickerRowsModel::setSelecting(bool selecting)
{
    // A repeated call with the same mode still goes on if there are ticks, since it has to clear
    // them.
    if (selecting == selecting_ && ticked_.isEmpty())
        return;
    selecting_ = selecting;
    ticked_.clear();
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1));
}

void PickerRowsModel::setTicked(Position position, bool ticked)
{
    if (ticked == isTicked(position))
        return;
    if (ticked)
        ticked_.insert(keyOf(position));
    else
        ticked_.remove(keyOf(position));
    // A record hidden by the query keeps its tick but has no row to redraw; data() reads the tick
    // once the row is shown again.
    if (const int row = rowOf(position); row >= 0)
        emit dataChanged(index(row), index(row));
}

int PickerRowsModel::rowOf(Position position) const
{
    const std::vector<PickerShownRow>& shown = rows();
    const auto found = std::lower_bound(shown.begin(), shown.end(), position, [](const PickerShownRow& row, Position wanted) {
        return std::pair(row.kind, row.row) < wanted;
    });
    // The search lands on the first row not before the wanted one, so a hidden record finds a
    // neighbour: among {0, -1}, {0, 2}, position {0, 1} lands on {0, 2} and gives -1.
    if (found == shown.end() || found->kind != position.first || found->row != position.second)
        return -1;
    return int(found - shown.begin());
}

std::optional<PickerRowsModel::Position> PickerRowsModel::positionAt(int row) const
{
    if (row < 0 || row >= rowCount() || shownRow(row).row < 0)
        return std::nullopt;
    return Position{shownRow(row).kind, shownRow(row).row};
}

Qt::ItemFlags PickerRowsModel::flags(const QModelIndex& index) const
{
    // Headings get no flags, so they can be neither selected nor ticked.
    if (!index.isValid() || index.row() >= rowCount() || shownRow(index.row()).row < 0)
        return Qt::NoItemFlags;
    const Qt::ItemFlags flags = Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemNeverHasChildren;
    return selecting_ ? flags | Qt::ItemIsUserCheckable : flags;
}

QVariant PickerRowsModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const PickerShownRow& shown = shownRow(index.row());
    const PickerKindTexts& kind = texts_[size_t(shown.kind)];
    if (shown.row < 0)
        return role == Qt::DisplayRole || role == Qt::AccessibleTextRole ? QVariant(kind.heading) : QVariant();
    const PickerRowTexts& texts = kind.rows[size_t(shown.row)];
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return texts.title;
    case subtitleRole:
    case Qt::AccessibleDescriptionRole:
        return texts.subtitle;
    case keyRole:
        return QStringLiteral("pick-") + kind.kindId + QLatin1Char('-') + texts.id;
    case kindRole:
        return shown.kind;
    case rowRole:
        return shown.row;
    case Qt::CheckStateRole:
        if (!selecting_)
            return {};
        return isTicked({shown.kind, shown.row}) ? Qt::Checked : Qt::Unchecked;
    case Qt::DecorationRole:
        return selecting_ ? QVariant() : QVariant(icons_[size_t(shown.kind)]);
    default:
        return {};
    }
}

bool PickerRowsModel::setData(const QModelIndex& index, const QVariant& value, int role)
{
    const std::optional<Position> position = positionAt(index.isValid() ? index.row() : -1);
    if (role != Qt::CheckStateRole || !selecting_ || !position)
        return false;
    // The tick is not changed here: the signal's receiver decides and calls setTicked(). Asking
    // for the state a row already has succeeds without a signal.
    if ((value.toInt() == Qt::Checked) != isTicked(*position))
        emit tickRequested(*position);
    return true;
}

} // namespace ui

#include "moc_picker_rows_model.cpp"
