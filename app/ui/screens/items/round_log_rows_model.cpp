/*
 * Turns round log entries into what a list view and its TileDelegate ask for, role by role, with
 * the two text functions usable on their own. Rows come from IdRowsModel; the read-only state kept
 * here decides both whether a row is enabled and whether room is left for a delete button.
 */
#include "app/ui/screens/items/round_log_rows_model.h"

#include "app/ui/format.h"
#include "app/ui/kit/icons.h"
#include "app/ui/widgets/tile_delegate.h"

namespace ui {

QString roundLogRowTitle(const data::RoundLog& entry)
{
    return formatInt(entry.rounds()) + QStringLiteral(" rounds \u2022 ") + entry.sourceLabel();
}

// Joins the date, the stock mark and the note with bullets; a missing note and one of only spaces
// are both left out.
QString roundLogRowSubtitle(const data::RoundLog& entry)
{
    QString subtitle = formatDate(entry.usedOn().toQDateTime());
    if (entry.fromStock())
        subtitle += QStringLiteral(" \u2022 from stock");
    const QString note = entry.notes().value_or(QString()).trimmed();
    if (!note.isEmpty())
        subtitle += QStringLiteral(" \u2022 ") + note;
    return subtitle;
}

void RoundLogRowsModel::setReadOnly(bool readOnly)
{
    if (readOnly == readOnly_)
        return;
    readOnly_ = readOnly;
    // Flags and trailing room depend on the state, so views must ask again for all rows. An empty
    // model has no last index to name.
    if (rowCount() > 0)
        emit dataChanged(index(0), index(rowCount() - 1));
}

// The pointer leads into the model's own rows, so it should not be kept across a change of them or
// a wait.
const data::RoundLog* RoundLogRowsModel::entryAt(int row) const
{
    return row >= 0 && row < rowCount() ? &shownRow(row) : nullptr;
}

Qt::ItemFlags RoundLogRowsModel::flags(const QModelIndex& index) const
{
    // Leaving out ItemIsEnabled and ItemIsSelectable is what makes the row inert.
    return readOnly_ ? Qt::ItemNeverHasChildren : IdRowsModel::flags(index);
}

QVariant RoundLogRowsModel::data(const QModelIndex& index, int role) const
{
    const data::RoundLog* entry = entryAt(index.row());
    if (!index.isValid() || !entry)
        return {};
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return roundLogRowTitle(*entry);
    case Qt::AccessibleDescriptionRole:
        return tileDescription(index);
    case TileDelegate::subtitleRole:
        return roundLogRowSubtitle(*entry);
    case TileDelegate::iconRole:
        return int(Icon::gpsFixed);
    case TileDelegate::trailingRole:
        // An editable row keeps 56 free at its end; a read-only one gives that width back to the
        // text.
        return readOnly_ ? 0 : deleteRoom;
    case TileDelegate::keyRole:
        return QStringLiteral("round-log-") + entry->id();
    default:
        return {};
    }
}

} // namespace ui

#include "moc_round_log_rows_model.cpp"
