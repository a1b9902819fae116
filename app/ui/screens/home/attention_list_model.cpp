/*
 * Gives a laid-out list to the view as rows with stable ids and measured heights. attentionShown
 * prepares the rows, show swaps them in together with the list they point into, and setHeights
 * replaces the heights alone when the width changes. data then answers each role from the shown
 * row and the entry or lot behind it. Since rows hold raw pointers, a list must stay alive until
 * its rows have been replaced.
 */
#include "app/ui/screens/home/attention_list_model.h"

#include "app/data/free_where_made.h"
#include "app/ui/screens/home/attention_rows.h"
#include "app/ui/widgets/cut_lines.h"
#include "app/util/run_on_worker.h"

namespace ui {

namespace {

using Kind = AttentionRow::Kind;

// The prefix keeps an entry and a lot with equal ids apart. Headers do not come here;
// attentionShown makes their ids.
QString itemKey(const AttentionRow& row)
{
    if (row.kind == Kind::cleaning)
        return QStringLiteral("cleaning:") + row.entry->id();
    if (row.kind == Kind::lowLot)
        return QStringLiteral("lot:") + row.lot->value(QStringLiteral("id")).toString();
    return QStringLiteral("note:") + row.text;
}

// The height measured for the row's wrapped text; 0 for none.
int heightOf(const AttentionRow& row, const WrappedHeights& heights)
{
    // An index past the measured heights also gives 0, so a list can be shown before its texts are
    // measured.
    return row.wrapped >= 0 && size_t(row.wrapped) < heights.heights.size() ? heights.heights[size_t(row.wrapped)] : 0;
}

} // namespace

AttentionShown attentionShown(std::shared_ptr<const AttentionList> list, WrappedHeights heights)
{
    // Moving the shared pointer leaves the list itself in place, so the row and text pointers
    // taken below stay valid when the result is moved on.
    AttentionShown shown{std::move(list), std::move(heights), {}};
    if (!shown.list)
        return shown;
    std::vector<AttentionShownRow>& rows = shown.rows;
    rows.reserve(shown.list->rows.size());
    QString header;
    for (const AttentionRow& row : shown.list->rows) {
        AttentionShownRow made{&row, QString()};
        if (row.kind == Kind::header) {
            header = row.text;
            made.id = QStringLiteral("header:") + row.text;
        } else {
            // The header last passed is part of the id, so a firearm with id 7 listed twice gets
            // "Due for cleaning/cleaning:7" and "No cleaning date recorded/cleaning:7".
            made.id = header + u'/' + itemKey(row);
        }
        if (row.wrapped >= 0)
            made.wrapped = &shown.list->wrapped[size_t(row.wrapped)].text;
        made.height = heightOf(row, shown.heights);
        rows.push_back(std::move(made));
    }
    return shown;
}

AttentionListModel::AttentionListModel(QObject* parent) : IdRowsModel(parent) {}

AttentionListModel::~AttentionListModel()
{
    // The base class still holds rows that point into this list, but destroying them does not
    // follow the pointers.
    if (list_)
        data::freeWhereMade(std::move(list_), data::MadeOn::pool(), data::HeldSize::ordinary);
}

// An equal row pointer means the same list and so the same wrapped text, which leaves the height
// as the one thing to compare.
bool AttentionListModel::sameContent(const AttentionShownRow& shown, const AttentionShownRow& incoming) const
{
    // Rows of another list point elsewhere: their titles are not compared, so they count as changed.
    return shown.row == incoming.row && shown.height == incoming.height;
}

void AttentionListModel::show(AttentionShown shown)
{
    // The rows shown until now point into the list before, kept until they are let go.
    std::shared_ptr<const AttentionList> old = std::exchange(list_, std::move(shown.list));
    // Set before setRows, so that whatever reads list() or measuredWidth() during that call gets
    // the new values.
    heights_ = std::move(shown.heights);
    setRows(std::move(shown.rows));
    // Thousands of entries, each with its own record: their freeing would hold up the window.
    if (old)
        data::freeWhereMade(std::move(old), data::MadeOn::pool(), data::HeldSize::ordinary);
}

void AttentionListModel::setHeights(WrappedHeights heights)
{
    // The heights must be measured from the texts of the list now shown, in their order, because
    // rows find theirs by index.
    heights_ = std::move(heights);
    // The same rows in the same places: only their heights are given anew, with no row made again.
    changeEveryRow([this](AttentionShownRow& shown) { shown.height = heightOf(*shown.row, heights_); },
                   {wrappedHeightRole});
}

// Null when out of range; otherwise the pointer holds while the model keeps this list.
const AttentionRow* AttentionListModel::rowAt(int row) const
{
    return row >= 0 && row < rowCount() ? shownRow(row).row : nullptr;
}

QVariant AttentionListModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const AttentionShownRow& shown = shownRow(index.row());
    const AttentionRow* row = shown.row;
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
    // A note's wrapped text is already its display text, so it is not given a second time as a
    // subtitle or description.
    case subtitleRole:
        if (row->kind == Kind::note || !shown.wrapped)
            return QString();
        return *shown.wrapped;
    case Qt::AccessibleDescriptionRole:
        if (row->kind == Kind::note || !shown.wrapped)
            return QString();
        return rowDescription({row->apart.text, *shown.wrapped});
    case tellApartRole:
        return row->apart.text;
    case fixedPitchRole:
        return row->apart.fixedPitch;
    case wrappedHeightRole:
        return shown.height;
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
