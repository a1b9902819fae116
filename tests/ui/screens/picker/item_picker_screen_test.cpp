#include "app/ui/screens/picker/item_picker_screen.h"

#include "app/models/item_kind.h"
#include "ui/screens/secondary_screen_fixture.h"

#include <QApplication>
#include <QCoroFuture>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QToolButton>

using ui::ItemPickerScreen;
using ui::PickedItem;

namespace {

class ItemPickerScreenTest : public SecondaryScreenFixture {
protected:
    QString save(const models::ItemKind& kind, data::Record record)
    {
        return await(kind.repo(*state->db()).save(std::move(record)));
    }
    ItemPickerScreen* openPicker()
    {
        auto* screen = new ItemPickerScreen(QStringLiteral("Item Sheet: choose items"),
                                            {&models::firearmKind(), &models::accessoryKind()},
                                            [](int count) { return QStringLiteral("Create sheets (%1)").arg(count); });
        result = navigator.push(screen);
        EXPECT_TRUE(QTest::qWaitFor([&] { return screen->isLoaded(); }, 5000));
        return screen;
    }
    QListView* list(ItemPickerScreen* screen) { return screen->findChild<QListView*>(QStringLiteral("picker-list")); }
    // The row keys shown, in order, and the headings as "#" + text.
    QStringList shown(ItemPickerScreen* screen)
    {
        QStringList rows;
        QListView* view = list(screen);
        if (view->isHidden())
            return rows;
        for (int i = 0; i < view->model()->rowCount(); ++i) {
            const QModelIndex index = view->model()->index(i, 0);
            const QVariant key = index.data(ItemPickerScreen::keyRole);
            rows << (key.isValid() ? key.toString() : QStringLiteral("#") + index.data().toString());
        }
        return rows;
    }
    QModelIndex row(ItemPickerScreen* screen, const QString& key)
    {
        QAbstractItemModel* model = list(screen)->model();
        for (int i = 0; i < model->rowCount(); ++i)
            if (model->index(i, 0).data(ItemPickerScreen::keyRole).toString() == key)
                return model->index(i, 0);
        return {};
    }
    void click(ItemPickerScreen* screen, const QString& key)
    {
        const QModelIndex index = row(screen, key);
        ASSERT_TRUE(index.isValid()) << key.toStdString();
        QListView* view = list(screen);
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    }
    QList<PickedItem> picked()
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.isFinished(); }, 5000));
        return result.isFinished() ? result.result().value<QList<PickedItem>>() : QList<PickedItem>();
    }

    QFuture<QVariant> result;
};

TEST_F(ItemPickerScreenTest, everyWordOfTheSearchMustOccurInTitleAndSubtitle)
{
    const QString colt = save(models::firearmKind(), {{"make", "Colt"}, {"model", "Python"}, {"caliber", ".357 Magnum"}});
    const QString glock = save(models::firearmKind(), {{"make", "glock"}, {"model", "19"}, {"caliber", "9mm"}});
    const QString old = save(models::firearmKind(), {{"make", "Beretta"}, {"model", "92"}, {"archived", true}});
    const QString gone = save(models::firearmKind(), {{"make", "Gone"}, {"model", "X"}});
    await(models::firearmKind().repo(*state->db()).softDelete(gone));
    const QString sling = save(models::accessoryKind(), {{"category", "Sling"}, {"name", "Sling"}, {"make", "Magpul"}, {"model", "MS1"}});
    auto* screen = openPicker();
    const QString f = QStringLiteral("pick-firearm-"), a = QStringLiteral("pick-accessory-");
    EXPECT_EQ(shown(screen), (QStringList{"#Firearms", f + old, f + colt, f + glock, "#Accessories", a + sling}))
        << "kinds keep their order, rows sort by title ignoring case, deleted rows never appear";
    EXPECT_TRUE(row(screen, f + old).data(Qt::UserRole + 4).toString().endsWith(QStringLiteral("Archived")));
    const struct {
        const char* query;
        QStringList rows;
    } cases[] = {
        {"python colt", {"#Firearms", f + colt}},
        {"  PYTHON   357 ", {"#Firearms", f + colt}},
        {"colt glock", {}},
        {"magpul", {"#Accessories", a + sling}},
        {"", {"#Firearms", f + old, f + colt, f + glock, "#Accessories", a + sling}},
    };
    auto* search = screen->findChild<QLineEdit*>(QStringLiteral("picker-search"));
    for (const auto& c : cases) {
        search->setText(QString::fromLatin1(c.query));
        EXPECT_EQ(shown(screen), c.rows) << c.query;
    }
    search->setText(QStringLiteral("nothing like it"));
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("picker-empty"))->text(), QStringLiteral("No matches"));
}

TEST_F(ItemPickerScreenTest, anEmptyCollectionSaysSoAndATapPicksOneItem)
{
    auto* screen = openPicker();
    EXPECT_TRUE(shown(screen).isEmpty());
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("picker-empty"))->text(), QStringLiteral("No items yet"));
    navigator.pop();
    const QString colt = save(models::firearmKind(), {{"make", "Colt"}, {"model", "Python"}});
    screen = openPicker();
    click(screen, QStringLiteral("pick-firearm-") + colt);
    const QList<PickedItem> chosen = picked();
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0].kind, &models::firearmKind());
    EXPECT_EQ(chosen[0].record.value(QStringLiteral("id")).toString(), colt);
}

// Opened from a control of the page below, as the administration tab's entries open it, the
// picker takes the keyboard in its search: typing filters at once.
TEST_F(ItemPickerScreenTest, theKeyboardStartsInTheSearch)
{
    const QString colt = save(models::firearmKind(), {{"make", "Colt"}, {"model", "Python"}});
    save(models::firearmKind(), {{"make", "Ruger"}, {"model", "Mk IV"}});
    auto* entry = new QPushButton(QStringLiteral("Item Sheet"), navigator.firstPage());
    entry->show();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&navigator));
    entry->setFocus();
    auto* screen = openPicker();
    ASSERT_EQ(QApplication::focusWidget(), screen->findChild<QLineEdit*>(QStringLiteral("picker-search")));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("colt"));
    EXPECT_EQ(shown(screen), (QStringList{"#Firearms", QStringLiteral("pick-firearm-") + colt}));
}

TEST_F(ItemPickerScreenTest, selectionKeepsItsOrderAndBackEndsSelectingFirst)
{
    const QString a = save(models::firearmKind(), {{"make", "Aa"}, {"model", "1"}});
    const QString b = save(models::firearmKind(), {{"make", "Bb"}, {"model", "2"}});
    const QString c = save(models::firearmKind(), {{"make", "Cc"}, {"model", "3"}});
    auto* screen = openPicker();
    auto* done = screen->findChild<QPushButton*>(QStringLiteral("picker-done"));
    screen->findChild<QPushButton*>(QStringLiteral("picker-select"))->click();
    EXPECT_TRUE(screen->isSelecting());
    EXPECT_FALSE(done->isEnabled());
    const QString f = QStringLiteral("pick-firearm-");
    for (const QString& id : {c, a, b})
        click(screen, f + id);
    click(screen, f + a); // untick, then tick again: it goes last
    auto* search = screen->findChild<QLineEdit*>(QStringLiteral("picker-search"));
    search->setText(QStringLiteral("Bb"));
    EXPECT_EQ(done->text(), QStringLiteral("Create sheets (2)"));
    search->setText(QString());
    click(screen, f + a);
    EXPECT_EQ(row(screen, f + a).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_EQ(done->text(), QStringLiteral("Create sheets (3)"));

    // Back ends the selection, keeps the query and the page.
    search->setText(QStringLiteral("c"));
    await(navigator.maybePop());
    EXPECT_FALSE(screen->isSelecting());
    EXPECT_EQ(navigator.currentPage(), screen);
    EXPECT_EQ(search->text(), QStringLiteral("c"));
    screen->findChild<QPushButton*>(QStringLiteral("picker-select"))->click();
    EXPECT_EQ(done->text(), QStringLiteral("Create sheets (0)")) << "a new selection starts empty";
    search->setText(QString());
    for (const QString& id : {c, a, b})
        click(screen, f + id);
    done->click();
    QStringList ids;
    for (const PickedItem& item : picked())
        ids << item.record.value(QStringLiteral("id")).toString();
    EXPECT_EQ(ids, (QStringList{c, a, b}));
}

// Ticking a row or starting to select redraws the rows where they are: the list keeps its rows,
// its place and its current row, and only a new query picks the rows again.
TEST_F(ItemPickerScreenTest, tickingRowsRedrawsThemInPlace)
{
    QStringList keys;
    for (int i = 0; i < 80; ++i)
        keys << QStringLiteral("pick-firearm-") +
                    save(models::firearmKind(), {{"make", "Make"}, {"model", QStringLiteral("%1").arg(i, 2, 10, QChar('0'))}});
    auto* screen = openPicker();
    QListView* view = list(screen);
    view->scrollTo(row(screen, keys[30]), QAbstractItemView::PositionAtTop);
    view->setCurrentIndex(row(screen, keys[30]));
    const int scroll = view->verticalScrollBar()->value();
    ASSERT_GT(scroll, 0);
    QSignalSpy reset(view->model(), &QAbstractItemModel::modelReset);
    QSignalSpy removed(view->model(), &QAbstractItemModel::rowsRemoved);
    screen->findChild<QPushButton*>(QStringLiteral("picker-select"))->click();
    click(screen, keys[30]);
    EXPECT_EQ(row(screen, keys[30]).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_EQ(row(screen, keys[31]).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    EXPECT_EQ(reset.count() + removed.count(), 0);
    EXPECT_EQ(view->verticalScrollBar()->value(), scroll);
    EXPECT_EQ(view->currentIndex().data(ItemPickerScreen::keyRole).toString(), keys[30]);
    auto* search = screen->findChild<QLineEdit*>(QStringLiteral("picker-search"));
    search->setText(QStringLiteral("make 3"));
    EXPECT_EQ(shown(screen).size(), 18) << "a heading and the seventeen rows with a 3";
    EXPECT_EQ(reset.count(), 1);
}

TEST_F(ItemPickerScreenTest, backWhileNotSelectingLeavesWithoutAResult)
{
    auto* screen = openPicker();
    QTest::keyClick(screen->findChild<QLineEdit*>(QStringLiteral("picker-search")), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.isFinished(); }, 5000));
    EXPECT_FALSE(result.result().isValid());
}

} // namespace
