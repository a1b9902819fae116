#include "app/ui/kit/id_rows_model.h"

#include <QAbstractItemModelTester>
#include <QSignalSpy>
#include <gtest/gtest.h>

#include <vector>

namespace {

// Rows that are their own ids; the rows let go are noted.
class NumberRows : public ui::IdRowsModel<int> {
public:
    QVariant data(const QModelIndex& index, int role) const override
    {
        if (!index.isValid() || index.row() >= rowCount() || role != Qt::DisplayRole)
            return {};
        return shownRow(index.row());
    }
    std::vector<int> left;

protected:
    QString idOf(const int& row) const override { return QString::number(row); }
    void rowLeaving(const int& row) override { left.push_back(row); }
};

// Rows shown anew are announced as one reset and read as delivered; the rows shown before are let
// go once; the ids are read anew, so that the next delivery is announced as its difference again.
TEST(IdRowsModelReplaceTest, rowsShownAnewAreOneResetAfterWhichChangesAreAnnouncedAgain)
{
    NumberRows model;
    model.setRows({1, 2, 3, 4, 5, 6});
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    EXPECT_EQ(model.indexOfId(QStringLiteral("5")), 4);
    QSignalSpy resets(&model, &QAbstractItemModel::modelReset);
    QSignalSpy removals(&model, &QAbstractItemModel::rowsRemoved);
    QSignalSpy insertions(&model, &QAbstractItemModel::rowsInserted);

    model.replaceRows({2, 4, 5, 7});
    EXPECT_EQ(resets.size(), 1);
    EXPECT_EQ(removals.size() + insertions.size(), 0);
    EXPECT_EQ(model.rows(), (std::vector<int>{2, 4, 5, 7}));
    EXPECT_EQ(model.index(3).data().toInt(), 7);
    EXPECT_EQ(model.left, (std::vector<int>{1, 2, 3, 4, 5, 6}));
    EXPECT_EQ(model.indexOfId(QStringLiteral("5")), 2);
    EXPECT_EQ(model.indexOfId(QStringLiteral("1")), -1);

    model.setRows({2, 5, 7, 8});
    EXPECT_EQ(resets.size(), 1);
    EXPECT_EQ(removals.size(), 1);
    EXPECT_EQ(insertions.size(), 1);
    EXPECT_EQ(model.indexOfId(QStringLiteral("8")), 3);
}

} // namespace
