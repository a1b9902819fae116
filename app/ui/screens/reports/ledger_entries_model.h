#pragma once

#include "app/ui/kit/id_rows_model.h"
#include "app/ui/screens/reports/ledger_entries.h"

#include <vector>

namespace ui {

// The ledger's entries for its list view and LedgerEntryDelegate: the title as the display
// text, the subtitle and its number of lines, and the whole entry as the tool tip. The model
// holds the entries it is given; its rows point into them.
class LedgerEntriesModel : public IdRowsModel<const LedgerEntry*> {
    Q_OBJECT
public:
    using IdRowsModel::IdRowsModel;

    void showEntries(std::vector<LedgerEntry> entries);
    // Empties the list and hands over the entries it held, for their owner to let go of.
    std::vector<LedgerEntry> takeEntries();
    const std::vector<LedgerEntry>& entries() const { return entries_; }

    QVariant data(const QModelIndex& index, int role) const override;

protected:
    QString idOf(const LedgerEntry* const& entry) const override { return entry->key; }

private:
    std::vector<LedgerEntry> entries_;
};

} // namespace ui
