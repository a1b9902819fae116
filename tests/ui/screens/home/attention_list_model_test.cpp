#include "app/ui/screens/home/attention_list_model.h"

#include "app/models/item_kind.h"
#include "app/services/cleaning_watch.h"

#include <QAbstractItemModelTester>
#include <QListView>
#include <QSignalSpy>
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
    services::AttentionPair pair{std::make_shared<const services::CleaningEntryList>(std::move(entries)), {}};
    return ui::layOutAttention(std::move(pair), evaluationDay);
}

ui::WrappedHeights heightsOf(const ui::AttentionList& list, int height)
{
    return {400, std::vector<int>(list.wrapped.size(), height)};
}

// Counts the rows' ids read, which the model reads to match rows shown with rows that come.
class IdCountingModel : public ui::AttentionListModel {
public:
    mutable int idsRead = 0;

protected:
    QString idOf(const ui::AttentionShownRow& row) const override
    {
        ++idsRead;
        return AttentionListModel::idOf(row);
    }
};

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
    model.setHeights(heightsOf(*second, 40));
    EXPECT_EQ(view.currentIndex().data(ui::AttentionListModel::idRole).toString(), QStringLiteral("c"));
    EXPECT_EQ(view.currentIndex().data(ui::AttentionListModel::wrappedHeightRole).toInt(), 40);
    EXPECT_EQ(model.measuredWidth(), 400);
}

// Heights at a new width come for every row at once, thousands of them when the tab is first
// shown: the rows shown take them where they are, announced as one change of every row's height,
// with no row made again or matched by its id.
TEST(AttentionListModelTest, newHeightsChangeEveryRowInPlaceInOneAnnouncement)
{
    IdCountingModel model;
    QStringList ids;
    for (int i = 0; i < 1000; ++i)
        ids << QStringLiteral("%1").arg(i, 4, 10, QLatin1Char('0'));
    const auto list = laidOut(ids);
    model.show(ui::attentionShown(list, heightsOf(*list, 20)));
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    QSignalSpy changed(&model, &QAbstractItemModel::dataChanged);
    QSignalSpy reset(&model, &QAbstractItemModel::modelReset);
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy laidOutAgain(&model, &QAbstractItemModel::layoutChanged);
    model.idsRead = 0;

    model.setHeights(heightsOf(*list, 40));
    EXPECT_EQ(model.idsRead, 0);
    ASSERT_EQ(changed.size(), 1);
    EXPECT_EQ(changed[0][0].value<QModelIndex>().row(), 0);
    EXPECT_EQ(changed[0][1].value<QModelIndex>().row(), model.rowCount() - 1);
    EXPECT_EQ(changed[0][2].value<QList<int>>(), QList<int>{ui::AttentionListModel::wrappedHeightRole});
    EXPECT_EQ(reset.size() + inserted.size() + removed.size() + laidOutAgain.size(), 0);
    for (int row = 0; row < model.rowCount(); ++row) {
        const QModelIndex index = model.index(row);
        const bool wraps = !index.data(ui::AttentionListModel::subtitleRole).toString().isEmpty()
                           || index.data(ui::AttentionListModel::kindRole).toInt() == int(ui::AttentionRow::Kind::note);
        EXPECT_EQ(index.data(ui::AttentionListModel::wrappedHeightRole).toInt(), wraps ? 40 : 0) << row;
    }
    EXPECT_EQ(model.index(500).data(ui::AttentionListModel::idRole).toString(), ids[499]);
}

} // namespace
