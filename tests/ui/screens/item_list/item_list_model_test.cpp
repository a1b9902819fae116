#include "item_list_fixture.h"

#include "app/ui/screens/items/item_detail_screen.h"

namespace {

using data::Record;

class ItemListModelTest : public ItemListFixture {};

// The current row is renamed so that it sorts elsewhere: the list keeps it current on its new
// place, and Enter opens that same item, from the first, a middle and the last place.
TEST_F(ItemListModelTest, aRenamedCurrentRowStaysCurrentWhereverItMovesAndEnterOpensIt)
{
    QStringList ids;
    for (int i = 0; i < 30; ++i)
        ids << put(models::firearmKind(), Record{{"make", "Make"}, {"model", QStringLiteral("%1").arg(i, 2, 10, QChar('0'))}});
    ui::ItemListScreen* screen = openList(models::firearmKind());
    ASSERT_TRUE(awaitRows(screen, ids));
    QListView* list = screen->listView();
    const struct {
        const char* name;
        int from;
        QString model; // the new model, which sorts it to its new place
        int to;
    } cases[] = {
        {"the first row goes last", 0, QStringLiteral("99"), 29},
        {"a middle row goes first", 15, QStringLiteral("!"), 0},
        {"the last row goes to the middle", 29, QStringLiteral("10b"), 11},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString id = rowIds(screen).at(c.from);
        list->setFocus();
        list->setCurrentIndex(rowOf(screen, id));
        put(models::firearmKind(), Record{{"id", id}, {"model", c.model}});
        ASSERT_TRUE(QTest::qWaitFor([&] { return rowIds(screen).indexOf(id) == c.to; }, 5000));
        QCoreApplication::processEvents();
        EXPECT_EQ(list->currentIndex().data(ui::ItemListModel::idRole).toString().toStdString(), id.toStdString());
        QTest::keyClick(list, Qt::Key_Return);
        ui::ItemDetailScreen* page = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (page = qobject_cast<ui::ItemDetailScreen*>(navigator->currentPage())); }, 5000));
        EXPECT_EQ(page->itemId().toStdString(), id.toStdString());
        navigator->pop();
        ASSERT_TRUE(QTest::qWaitFor([&] { return navigator->currentPage() == screen; }, 5000));
    }
}

} // namespace
