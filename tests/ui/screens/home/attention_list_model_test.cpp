#include "app/ui/screens/home/attention_list_model.h"

#include "app/models/item_kind.h"
#include "app/services/cleaning_watch.h"

#include <QAbstractItemModelTester>
#include <QListView>
#include <gtest/gtest.h>

namespace {

using services::CleaningEntry;
using services::CleaningStatus;

const QDateTime evaluationDay(QDate(2026, 3, 5), QTime(0, 0));

CleaningEntry dueEntry(const QString& id)
{
    CleaningEntry e;
    e.kind = &models::firearmKind();
    e.row = data::Record{{QStringLiteral("id"), id}, {QStringLiteral("make"), QStringLiteral("Gun ") + id}};
    e.status = CleaningStatus::due;
    e.intervalDays = 30;
    e.dueDate = evaluationDay.addDays(-1);
    return e;
}

std::shared_ptr<const ui::AttentionList> laidOut(const QStringList& due)
{
    std::vector<CleaningEntry> entries;
    for (const QString& id : due)
        entries.push_back(dueEntry(id));
    services::AttentionPair pair{std::make_shared<const std::vector<CleaningEntry>>(std::move(entries)), {}};
    return ui::layOutAttention(std::move(pair), evaluationDay);
}

ui::WrappedHeights heightsOf(const ui::AttentionList& list, int height)
{
    return {400, std::vector<int>(list.wrapped.size(), height)};
}

// Each save brings a new list: the rows that stay keep their place in the view, so the row the
// keyboard is on stays on its item, and the model passes Qt's checks of what it announces.
TEST(AttentionListModelTest, aNewListKeepsTheCurrentRowOnItsItem)
{
    ui::AttentionListModel model;
    const auto first = laidOut({"a", "b", "c", "d"});
    model.show(ui::attentionShown(first, heightsOf(*first, 20)));
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QListView view;
    view.setModel(&model);
    const auto rowOf = [&](const QString& id) {
        for (int row = 0; row < model.rowCount(); ++row)
            if (model.index(row).data(ui::AttentionListModel::idRole).toString() == id)
                return row;
        return -1;
    };
    view.setCurrentIndex(model.index(rowOf("c")));
    const QPersistentModelIndex held = view.currentIndex();

    // "a" was marked cleaned, "e" became due.
    const auto second = laidOut({"b", "c", "d", "e"});
    model.show(ui::attentionShown(second, heightsOf(*second, 20)));
    EXPECT_TRUE(held.isValid());
    EXPECT_EQ(view.currentIndex().data(ui::AttentionListModel::idRole).toString(), QStringLiteral("c"));
    EXPECT_EQ(view.currentIndex().data().toString(), QStringLiteral("Gun c"));
    EXPECT_EQ(rowOf("a"), -1);
    EXPECT_GE(rowOf("e"), 0);

    // New heights at another width change the rows' sizes, not their place.
    model.show(ui::attentionShown(second, heightsOf(*second, 40)));
    EXPECT_EQ(view.currentIndex().data(ui::AttentionListModel::idRole).toString(), QStringLiteral("c"));
    EXPECT_EQ(view.currentIndex().data(ui::AttentionListModel::wrappedHeightRole).toInt(), 40);
    EXPECT_EQ(model.measuredWidth(), 400);
}

} // namespace
