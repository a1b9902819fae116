#include "app/ui/screens/csv/import_preview_list.h"
#include "app/ui/screens/csv/import_preview_model.h"

#include <QAbstractItemModelTester>
#include <gtest/gtest.h>

namespace {

using services::csv::ImportAction;

std::vector<ui::ImportPreviewEntry> entries(const std::vector<std::pair<int, ImportAction>>& rows)
{
    std::vector<ui::ImportPreviewEntry> made;
    for (const auto& [number, action] : rows)
        made.push_back({number, action, QStringLiteral("Row %1").arg(number), QString(), false, false});
    return made;
}

// A new preview (another mapping of the columns) shows the rows that changed: the rows of the
// file stay where they were, and the one under the keyboard with them.
TEST(ImportPreviewModelTest, aNewPreviewKeepsTheCurrentRowOnItsFileRow)
{
    ui::ImportPreviewList list;
    const ui::ImportPreviewModel& model = list.entries();
    list.showEntries(entries({{2, ImportAction::create}, {3, ImportAction::create}, {4, ImportAction::error}}));
    QAbstractItemModelTester tester(const_cast<ui::ImportPreviewModel*>(&model),
                                    QAbstractItemModelTester::FailureReportingMode::Fatal);
    list.setCurrentIndex(model.index(2));
    const QPersistentModelIndex held = list.currentIndex();

    list.showEntries(entries({{3, ImportAction::update}, {4, ImportAction::create}, {5, ImportAction::create}}));
    EXPECT_TRUE(held.isValid());
    EXPECT_EQ(list.currentIndex().data(ui::ImportPreviewModel::rowNumberRole).toInt(), 4);
    EXPECT_EQ(list.currentIndex().data(ui::ImportPreviewModel::actionRole).toInt(), int(ImportAction::create));
    EXPECT_EQ(model.entry(0).rowNumber, 3);
    EXPECT_EQ(model.rowCount(), 3);
}

} // namespace
