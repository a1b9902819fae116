#include "app/ui/screens/estate/estate_pick_dialog.h"

#include "app/models/item_kind.h"
#include "app/ui/widgets/rows_view.h"
#include "app/ui/widgets/tile_delegate.h"

#include <QAbstractItemModelTester>
#include <QTest>
#include <gtest/gtest.h>

namespace {

models::EstateItems firearms(const QStringList& ids)
{
    models::EstateItems items;
    for (const QString& id : ids) {
        models::EstateItem item;
        item.kind = &models::firearmKind();
        item.row = data::Record{{"id", id}, {"make", "Glock"}, {"model", "19"}, {"serialNumber", id.toUpper()}};
        items.push_back(item);
    }
    return items;
}

QString currentName(const ui::EstatePickList& list)
{
    return list.list()->currentIndex().data(ui::EstatePickModel::nameRole).toString();
}

// The rows are a model of the shared kind: a new delivery shows the rows that changed, and the
// row the keyboard is on, and its check, stay with their item.
TEST(EstatePickDialogTest, aNewDeliveryKeepsTheCurrentRowOnItsItem)
{
    ui::EstatePickList list;
    list.showRows(ui::EstatePickRows::of(firearms({"f1", "f2", "f3"})));
    QAbstractItemModelTester tester(list.model(), QAbstractItemModelTester::FailureReportingMode::Fatal);
    list.list()->setCurrentIndex(list.model()->rowNamed(QStringLiteral("estate-pick-firearm:f2")));
    const QPersistentModelIndex held = list.list()->currentIndex();

    list.showRows(ui::EstatePickRows::of(firearms({"f0", "f2", "f3", "f4"})));
    EXPECT_TRUE(held.isValid());
    EXPECT_EQ(currentName(list), QStringLiteral("estate-pick-firearm:f2"));
    EXPECT_EQ(list.model()->rowCount(), 5);
    EXPECT_EQ(list.picked().size(), 4);
}

// From the keyboard: Space on the current row checks or unchecks it, a category with all of its
// items, and Enter continues with what is checked; the rows keep room for the serial numbers that
// tell them apart.
TEST(EstatePickDialogTest, theKeyboardChecksAndUnchecksTheCurrentRow_andEnterContinues)
{
    ui::EstatePickList list;
    list.resize(500, 600);
    list.show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(&list));
    list.showRows(ui::EstatePickRows::of(firearms({"f1", "f2"})));
    EXPECT_TRUE(list.model()->details());
    EXPECT_EQ(list.model()->rowNamed(QStringLiteral("estate-pick-firearm:f2")).data(ui::TileDelegate::subtitleRole).toString(),
              QStringLiteral("Serial number: F2"));
    ui::RowsView* view = list.list();
    view->setFocus();
    view->setCurrentIndex(list.model()->rowNamed(QStringLiteral("estate-pick-firearm:f2")));
    QTest::keyClick(view, Qt::Key_Space);
    EXPECT_EQ(list.picked(), QSet<QString>{QStringLiteral("firearm:f1")});
    view->setCurrentIndex(list.model()->rowNamed(QStringLiteral("estate-pick-kind-firearm")));
    QTest::keyClick(view, Qt::Key_Space);
    EXPECT_EQ(list.picked().size(), 2);
    QTest::keyClick(view, Qt::Key_Space);
    EXPECT_TRUE(list.picked().isEmpty());
    int continued = 0;
    QObject::connect(&list, &ui::EstatePickList::continued, [&] { ++continued; });
    for (const Qt::Key key : {Qt::Key_Return, Qt::Key_Enter})
        QTest::keyClick(view, key);
    EXPECT_EQ(continued, 2);
    EXPECT_TRUE(list.picked().isEmpty()) << "Enter checks nothing";
    // Every row is as high as the others.
    EXPECT_EQ(view->visualRect(list.model()->index(0)).height(), view->visualRect(list.model()->index(1)).height());
}

} // namespace
