#pragma once

#include "app/services/backup/backup_field_diffs.h"
#include "app/services/backup/backup_merge_plan.h"
#include "app/ui/tell_apart.h"

#include <array>
#include <vector>

namespace data {
class AppDatabase;
}

namespace ui {

// The card of one conflict on the page of choices: its title as the plan makes it and the fields
// that differ. A card whose title another card shares carries a line that tells it apart: the
// item's model where the title does not name it, then the line of tellApartLine.
struct ConflictCard {
    int conflict = 0; // its place among the plan's conflicts
    QString title;
    QString model;
    TellApartLine detail{};
    std::vector<services::FieldDifference> differences;

    bool hasSecondLine() const { return !model.isEmpty() || !detail.text.isEmpty(); }
};

// A record of the list of one side: its label and, under it, what sets it apart.
struct SideRow {
    QString title;
    QString summary;
};

// What the page shows of a plan, made off the UI thread: a plan of tens of thousands of records
// would hold the window up while its fields are compared and its lines made.
struct RestoreChoiceRows {
    // The cards of each kind of difference (by MergeDifference), each kind in plan order.
    std::array<std::vector<ConflictCard>, 3> cards;
    std::vector<SideRow> onlyHere;
    std::vector<SideRow> onlyInBackup;

    static RestoreChoiceRows of(const services::BackupMergePlan& plan, const data::AppDatabase& database);
};

// The rows the page holds, as the pointers its models show.
template <class Row>
std::vector<const Row*> pointersTo(const std::vector<Row>& rows)
{
    std::vector<const Row*> pointers;
    pointers.reserve(rows.size());
    for (const Row& row : rows)
        pointers.push_back(&row);
    return pointers;
}

// The line under a record of a side list: "Deleted", its serial number, archive reason and file
// name, as it has them, joined by " • "; "No extra details" when it has none.
QString sideSummary(const services::MergeRow& row);

} // namespace ui
