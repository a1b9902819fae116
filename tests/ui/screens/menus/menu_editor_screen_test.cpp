#include "app/ui/screens/menus/menu_editor_screen.h"

#include "app/data/settings_repository.h"
#include "app/ui/screens/items/item_detail_screen.h"
#include "app/ui/screens/items/item_form_loads.h"
#include "app/ui/screens/menus/menu_values.h"
#include "app/ui/widgets/list_tile.h"
#include "app/ui/widgets/rows_view.h"
#include "app/ui/widgets/tile_delegate.h"
#include "ui/screens/secondary_screen_fixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>

using ui::MenuEditorScreen;

namespace {

class MenuEditorScreenTest : public SecondaryScreenFixture {
protected:
    QString save(const models::ItemKind& kind, data::Record record)
    {
        return await(kind.repo(*state->db()).save(std::move(record)));
    }
    MenuEditorScreen* openEditor()
    {
        auto* screen = open<MenuEditorScreen>(*state);
        EXPECT_TRUE(QTest::qWaitFor([&] { return screen->isLoaded(); }, 5000));
        settle();
        return screen;
    }
    // Lets the screen read its rows and redraw.
    void settle()
    {
        for (int round = 0; round < 10; ++round) {
            await(state->db()->run([](data::Connection&) {}));
            QCoreApplication::processEvents();
        }
    }
    QCheckBox* valueBox(QWidget* screen, const QString& kind, const QString& field, const QString& value)
    {
        return screen->findChild<QCheckBox*>(QStringLiteral("menu-value-%1-%2-%3").arg(kind, field, value));
    }
    QStringList makeMenu()
    {
        return await(ui::loadFormSuggestions(state->db(), &models::firearmKind())).learned.suggestions.value(QStringLiteral("make"));
    }
    QString storedHidden()
    {
        return await(data::SettingsRepository(*state->db()).read(services::kHiddenMenuValuesKey)).value_or(QString());
    }
};

TEST_F(MenuEditorScreenTest, aRemovedValueLeavesTheFormsMenuAndComesBackOnRestore)
{
    save(models::firearmKind(), {{"make", "Kolt"}, {"model", "1911"}});
    save(models::firearmKind(), {{"make", "Kolt "}, {"model", "Python"}, {"archived", true}});
    save(models::ammoKind(), {{"brand", "Tula"}, {"caliber", "9mm"}, {"quantity", 50}});
    ASSERT_TRUE(makeMenu().contains(QStringLiteral("Kolt")));
    auto* screen = openEditor();
    QCheckBox* kolt = valueBox(screen, QStringLiteral("firearm"), QStringLiteral("make"), QStringLiteral("Kolt"));
    ASSERT_NE(kolt, nullptr);
    auto* remove = screen->findChild<QPushButton*>(QStringLiteral("remove-checked-firearm"));
    EXPECT_FALSE(remove->isEnabled());
    QCheckBox* ammoTick = valueBox(screen, QStringLiteral("ammo"), QStringLiteral("caliber"), QStringLiteral("9mm"));
    ASSERT_NE(ammoTick, nullptr);
    ammoTick->setChecked(true);
    EXPECT_FALSE(remove->isEnabled()) << "ticks of another kind do not count";
    kolt->setChecked(true);
    EXPECT_TRUE(remove->isEnabled());
    remove->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedHidden() == QStringLiteral(R"({"firearm":{"make":["Kolt"]}})"); }, 5000));
    settle();
    EXPECT_FALSE(makeMenu().contains(QStringLiteral("Kolt")));
    EXPECT_EQ(valueBox(screen, QStringLiteral("firearm"), QStringLiteral("make"), QStringLiteral("Kolt")), nullptr);
    EXPECT_TRUE(valueBox(screen, QStringLiteral("ammo"), QStringLiteral("caliber"), QStringLiteral("9mm"))->isChecked())
        << "the other kind keeps its ticks";
    auto* restore = screen->findChild<QPushButton*>(QStringLiteral("menu-restore-firearm-make-Kolt"));
    ASSERT_NE(restore, nullptr);
    restore->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedHidden() == QStringLiteral(R"({"firearm":{"make":[]}})"); }, 5000));
    settle();
    EXPECT_TRUE(makeMenu().contains(QStringLiteral("Kolt")));
    QCheckBox* back = valueBox(screen, QStringLiteral("firearm"), QStringLiteral("make"), QStringLiteral("Kolt"));
    ASSERT_NE(back, nullptr);
    EXPECT_FALSE(back->isChecked());
}

TEST_F(MenuEditorScreenTest, aFailedWriteSaysSoAndShowsWhatIsStored)
{
    save(models::firearmKind(), {{"make", "Kolt"}, {"model", "1911"}});
    auto* screen = openEditor();
    valueBox(screen, QStringLiteral("firearm"), QStringLiteral("make"), QStringLiteral("Kolt"))->setChecked(true);
    // A database that refuses writes: its settings table is gone.
    await(state->db()->run([](data::Connection& connection) {
        connection.prepare(QStringLiteral("DROP TABLE app_settings")).step();
    }));
    screen->findChild<QPushButton*>(QStringLiteral("remove-checked-firearm"))->click();
    EXPECT_EQ(awaitSnack(), QStringLiteral("Could not finish this action."));
    settle();
    EXPECT_NE(valueBox(screen, QStringLiteral("firearm"), QStringLiteral("make"), QStringLiteral("Kolt")), nullptr);
    EXPECT_EQ(screen->findChild<QPushButton*>(QStringLiteral("menu-restore-firearm-make-Kolt")), nullptr);
}

TEST(MenuValues, listsEachValueOnceWithItsOriginAndCount)
{
    const models::FieldSpec* caliber = nullptr;
    for (const models::FieldSpec* field : ui::menuFields(models::firearmKind()))
        if (field->key == QLatin1String("caliber"))
            caliber = field;
    ASSERT_NE(caliber, nullptr);
    const data::RecordList rows = {{{"caliber", "9mm"}}, {{"caliber", " 9MM "}}, {{"caliber", "9MM"}}, {{"caliber", "Zzz"}}};
    const auto listed = ui::listedMenuValues(*caliber, rows);
    auto find = [&](const QString& value) -> std::optional<ui::ListedMenuValue> {
        for (const auto& entry : listed)
            if (entry.value == value)
                return entry;
        return std::nullopt;
    };
    ASSERT_TRUE(find(QStringLiteral("9mm")).has_value()) << "9mm is a built-in calibre";
    EXPECT_TRUE(find(QStringLiteral("9mm"))->builtIn);
    EXPECT_EQ(find(QStringLiteral("9mm"))->itemCount, 1);
    EXPECT_EQ(find(QStringLiteral("9MM"))->itemCount, 2) << "capitals count apart; blanks are trimmed";
    EXPECT_FALSE(find(QStringLiteral("9MM"))->builtIn);
    EXPECT_EQ(find(QStringLiteral(".45 cal"))->itemCount, 0);
    EXPECT_EQ(find(QStringLiteral("Zzz"))->itemCount, 1);
    EXPECT_FALSE(find(QStringLiteral("Other")).has_value());
    EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end(), [](const auto& a, const auto& b) { return a.value < b.value; }));

    const QSet<QString> ticked = {ui::menuTickKey(QStringLiteral("caliber"), QStringLiteral("Zzz")),
                                  ui::menuTickKey(QStringLiteral("caliber"), QStringLiteral("a") + QChar(0x1F) + QStringLiteral("b"))};
    const services::HiddenMenuValues hidden = ui::hideTicked({}, QStringLiteral("firearm"), ticked);
    EXPECT_EQ(hidden.valuesFor(QStringLiteral("firearm"), QStringLiteral("caliber")), QSet<QString>{QStringLiteral("Zzz")});
}

TEST_F(MenuEditorScreenTest, aRowOfTheReviewSheetClosesItAndOpensThatItemsPage)
{
    const QString current = save(models::firearmKind(), {{"make", "Kolt"}, {"model", "1911"}});
    const QString archived = save(models::firearmKind(), {{"make", "Kolt"}, {"model", "Python"}, {"archived", true}});
    auto* screen = openEditor();
    auto* review = screen->findChild<QPushButton*>(QStringLiteral("menu-review-firearm-make-Kolt"));
    ASSERT_NE(review, nullptr);
    ASSERT_TRUE(review->isEnabled());
    for (const QString& id : {archived, current}) {
        review->click();
        ASSERT_NE(awaitPanel(QStringLiteral("menu-matches-sheet")), nullptr);
        auto* list = navigator.findChild<ui::RowsView*>(QStringLiteral("menu-matches"));
        ASSERT_NE(list, nullptr);
        QModelIndex row;
        for (int i = 0; i < list->model()->rowCount(); ++i)
            if (list->model()->index(i, 0).data(ui::TileDelegate::keyRole).toString() == QStringLiteral("menu-match-") + id)
                row = list->model()->index(i, 0);
        ASSERT_TRUE(row.isValid());
        EXPECT_EQ(row.data(ui::TileDelegate::subtitleRole).toString(), id == archived ? "Archived" : "Current");
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(row).center());
        EXPECT_TRUE(awaitPanelGone(QStringLiteral("menu-matches-sheet")));
        ui::ItemDetailScreen* item = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (item = qobject_cast<ui::ItemDetailScreen*>(navigator.currentPage())); }, 5000));
        EXPECT_EQ(item->itemId(), id);
        EXPECT_EQ(item->kind().id(), models::firearmKind().id());
        navigator.pop();
        ASSERT_EQ(navigator.currentPage(), screen);
    }
    // Closing the sheet without a row opens nothing.
    review->click();
    QWidget* sheet = awaitPanel(QStringLiteral("menu-matches-sheet"));
    ASSERT_NE(sheet, nullptr);
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_TRUE(awaitPanelGone(QStringLiteral("menu-matches-sheet")));
    QCoreApplication::processEvents();
    EXPECT_EQ(navigator.currentPage(), screen);
}

} // namespace
