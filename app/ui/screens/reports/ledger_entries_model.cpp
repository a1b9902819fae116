#include "app/ui/screens/reports/ledger_entries_model.h"

#include "app/ui/screens/reports/ledger_entry_delegate.h"

namespace ui {

void LedgerEntriesModel::showEntries(std::vector<LedgerEntry> entries)
{
    // A vector moved keeps its elements where they are: the rows point into it.
    std::vector<const LedgerEntry*> rows;
    rows.reserve(entries.size());
    for (const LedgerEntry& entry : entries)
        rows.push_back(&entry);
    // The entries shown until now stay while the model tells the view what changed.
    const std::vector<LedgerEntry> shown = std::exchange(entries_, std::move(entries));
    setRows(std::move(rows));
}

std::vector<LedgerEntry> LedgerEntriesModel::takeEntries()
{
    setRows({});
    return std::exchange(entries_, {});
}

QVariant LedgerEntriesModel::data(const QModelIndex& index, int role) const
{
    if (!index.isValid() || index.row() >= rowCount())
        return {};
    const LedgerEntry& entry = *shownRow(index.row());
    switch (role) {
    case Qt::DisplayRole:
    case Qt::AccessibleTextRole:
        return entry.title;
    case Qt::AccessibleDescriptionRole:
    case LedgerEntryDelegate::subtitleRole:
        return entry.subtitle;
    case LedgerEntryDelegate::subtitleLinesRole:
        return entry.subtitleLines;
    case Qt::ToolTipRole:
        return entry.title + u'\n' + entry.subtitle;
    default:
        return {};
    }
}

} // namespace ui

#include "moc_ledger_entries_model.cpp"
