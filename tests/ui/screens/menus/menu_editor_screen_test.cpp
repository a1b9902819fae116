/*
 * Tests the editor that takes values off the suggestion menus of the item forms and puts them
 * back, together with the functions that tally those values. The screen tests save items, open the
 * editor, let it settle, and find rows by the key each row carries in its model, since rows are
 * drawn by a view and are not widgets. Results are checked on the page, in the stored setting and
 * in the suggestions the forms load. The MenuValues tests call the tallying functions directly on
 * records and need no window or database.
 */
#include "app/ui/screens/menus/menu_editor_screen.h"

#include "app/data/settings_repository.h"
#include "app/ui/screens/items/item_detail_screen.h"
#include "app/ui/screens/items/item_form_loads.h"
#include "app/data/row_writer.h"
#include "app/data/transaction.h"
#include "app/ui/screens/menus/menu_values.h"
#include "app/ui/widgets/list_tile.h"
#include "app/ui/widgets/rows_view.h"
#include "app/ui/widgets/tile_delegate.h"
#include "support/ui_gap_watch.h"
#include "ui/screens/secondary_screen_fixture.h"

#include <QLocale>
#include <QLabel>
#include <QPushButton>

using ui::MenuEditorScreen;

namespace {

class MenuEditorScreenTest : public SecondaryScreenFixture {
protected:
    // Gives the saved record's id, which the review test needs to find the item's row and to
    // recognise its page.
    QString save(const models::ItemKind& kind, data::Record record)
    {
        return await(kind.repo(*state->db()).save(std::move(record)));
    }
    MenuEditorScreen* openEditor()
    {
        auto* screen = open<MenuEditorScreen>(*state);
        // A fatal assertion cannot be used in a function that returns a value, so a page that
        // fails to load is reported here and the helper goes on.
        EXPECT_TRUE(QTest::qWaitFor([&] { return screen->isLoaded(); }, 5000));
        settle();
        return screen;
    }
    // Lets the screen read its rows and redraw.
    void settle()
    {
        // Each round waits for an empty database job and then handles the events its results have
        // queued. Handling them can start another read, so a single round may not be enough. The
        // number of rounds is fixed; nothing here checks that the page has come to rest.
        for (int round = 0; round < 10; ++round) {
            await(state->db()->run([](data::Connection&) {}));
            QCoreApplication::processEvents();
        }
    }
    // Writes count rows of the kind in one transaction, the i-th as row makes it.
    void saveMany(const models::ItemKind& kind, int count, std::function<data::Record(int)> row)
    {
        const data::SyncRepository repo = kind.repo(*state->db());
        // The job holds its own copies of the repository, the count and the row maker, so it does
        // not depend on this function's variables while it runs.
        await(state->db()->run([repo, count, row](data::Connection& connection) {
            data::Transaction whole(connection);
            data::RowWriter writer(connection);
            for (int i = 0; i < count; ++i)
                repo.insertNewWith(writer, row(i));
            // All rows are committed together, after the last insert, which spares a commit per
            // row when thousands are written.
            whole.commit();
            return 0;
        }));
    }
    ui::RowsView* valuesOf(QWidget* screen, const QString& kind)
    {
        return screen->findChild<ui::RowsView*>(QStringLiteral("menu-values-") + kind);
    }
    // Opens the kind's values, as a click on its entry does.
    void expand(QWidget* screen, const QString& kind)
    {
        auto* entry = screen->findChild<ui::ListTile*>(QStringLiteral("menu-kind-") + kind);
        ASSERT_NE(entry, nullptr);
        // An entry that is already open is not clicked, so the helper can be called again for the
        // same kind without closing it.
        if (!entry->isChecked())
            QTest::mouseClick(entry, Qt::LeftButton);
        ASSERT_TRUE(valuesOf(screen, kind)->isVisible());
    }
    // The row of the kind's list that has that key; invalid when none has.
    QModelIndex rowKeyed(QWidget* screen, const QString& kind, const QString& key)
    {
        QAbstractItemModel* rows = valuesOf(screen, kind)->model();
        for (int i = 0; i < rows->rowCount(); ++i)
            if (rows->index(i, 0).data(ui::TileDelegate::keyRole).toString() == key)
                return rows->index(i, 0);
        return {};
    }
    // The row of a value on the menu, with its check box; invalid when the value is not listed so.
    QModelIndex valueRow(QWidget* screen, const QString& kind, const QString& field, const QString& value)
    {
        // For firearm, make and Kolt the key is "menu-value-firearm-make-Kolt". A removed value
        // carries a "menu-removed-" key instead, so it is not found here even though it is still
        // listed.
        return rowKeyed(screen, kind, QStringLiteral("menu-value-%1-%2-%3").arg(kind, field, value));
    }
    // An invalid index has no data, which reads as 0, so a missing row counts as unticked. Check
    // that the row is valid where the difference matters.
    static bool isTicked(const QModelIndex& row) { return row.data(Qt::CheckStateRole).toInt() == Qt::Checked; }
    // Ticks or unticks the value with a click on its row.
    void tap(QWidget* screen, const QString& kind, const QString& field, const QString& value)
    {
        // The kind has to be open first: a row in a hidden view has no place to click.
        expand(screen, kind);
        const QModelIndex row = valueRow(screen, kind, field, value);
        ASSERT_TRUE(row.isValid()) << qPrintable(value);
        ui::RowsView* view = valuesOf(screen, kind);
        // The click goes to the viewport at the middle of the row, because the row has no widget
        // of its own. The row must therefore be in sight.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(row).center());
    }
    // The button of that name on a row in sight, once the view has placed it.
    QPushButton* rowButton(QWidget* screen, const QString& name)
    {
        // Buttons are made only for rows in sight and not at once, so the name is looked up until
        // it appears. The result is null when it has not come within the time allowed.
        QPushButton* button = nullptr;
        (void)QTest::qWaitFor([&] { return (button = screen->findChild<QPushButton*>(name)) != nullptr; }, 5000);
        return button;
    }
    QStringList makeMenu()
    {
        // Loads the suggestions in the way a form would, so the tests see the effect of a removal
        // outside the editor itself.
        return await(ui::loadFormSuggestions(state->db(), &models::firearmKind())).learned.suggestions.value(QStringLiteral("make"));
    }
    QString storedHidden()
    {
        // Gives the raw stored text, so the tests also pin its JSON form. It is empty when nothing
        // has been stored yet.
        return await(data::SettingsRepository(*state->db()).read(services::kHiddenMenuValuesKey)).value_or(QString());
    }
};

TEST_F(MenuEditorScreenTest, aRemovedValueLeavesTheFormsMenuAndComesBackOnRestore)
{
    save(models::firearmKind(), {{"make", "Kolt"}, {"model", "1911"}});
    // The trailing blank is trimmed and an archived item counts too, so both firearms belong to
    // the one value Kolt and its row says 2 items.
    save(models::firearmKind(), {{"make", "Kolt "}, {"model", "Python"}, {"archived", true}});
    save(models::ammoKind(), {{"brand", "Tula"}, {"caliber", "9mm"}, {"quantity", 50}});
    ASSERT_TRUE(makeMenu().contains(QStringLiteral("Kolt")));
    auto* screen = openEditor();
    const QString firearm = QStringLiteral("firearm");
    const QString make = QStringLiteral("make");
    const QString kolt = QStringLiteral("Kolt");
    ASSERT_TRUE(valueRow(screen, firearm, make, kolt).isValid());
    EXPECT_EQ(valueRow(screen, firearm, make, kolt).data(ui::TileDelegate::subtitleRole).toString(),
              QStringLiteral("From your entries • 2 items"));
    auto* remove = screen->findChild<QPushButton*>(QStringLiteral("remove-checked-firearm"));
    EXPECT_FALSE(remove->isEnabled());
    // A tick in another kind serves two checks: it must not enable the firearm button, and it must
    // survive the removal made there.
    tap(screen, QStringLiteral("ammo"), QStringLiteral("caliber"), QStringLiteral("9mm"));
    EXPECT_TRUE(isTicked(valueRow(screen, QStringLiteral("ammo"), QStringLiteral("caliber"), QStringLiteral("9mm"))));
    EXPECT_FALSE(remove->isEnabled()) << "ticks of another kind do not count";
    tap(screen, firearm, make, kolt);
    EXPECT_TRUE(isTicked(valueRow(screen, firearm, make, kolt)));
    EXPECT_TRUE(remove->isEnabled());
    remove->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedHidden() == QStringLiteral(R"({"firearm":{"make":["Kolt"]}})"); }, 5000));
    // The page has to read its rows again after the write. Rows are looked up afresh from here on,
    // since a model index must not be kept over a change of the model.
    settle();
    EXPECT_FALSE(makeMenu().contains(kolt));
    EXPECT_FALSE(valueRow(screen, firearm, make, kolt).isValid());
    EXPECT_EQ(rowKeyed(screen, firearm, QStringLiteral("menu-removed-firearm-make-Kolt")).data().toString(),
              QStringLiteral("Kolt (removed from the menu)"));
    EXPECT_FALSE(remove->isEnabled()) << "the ticks went with the removal";
    EXPECT_TRUE(isTicked(valueRow(screen, QStringLiteral("ammo"), QStringLiteral("caliber"), QStringLiteral("9mm"))))
        << "the other kind keeps its ticks";
    QPushButton* restore = rowButton(screen, QStringLiteral("menu-restore-firearm-make-Kolt"));
    ASSERT_NE(restore, nullptr);
    restore->click();
    // Restoring empties the field's list but leaves the kind and the field in the stored text, so
    // the setting does not return to being unset.
    ASSERT_TRUE(QTest::qWaitFor([&] { return storedHidden() == QStringLiteral(R"({"firearm":{"make":[]}})"); }, 5000));
    settle();
    EXPECT_TRUE(makeMenu().contains(kolt));
    const QModelIndex back = valueRow(screen, firearm, make, kolt);
    ASSERT_TRUE(back.isValid());
    EXPECT_FALSE(isTicked(back));
    EXPECT_FALSE(rowKeyed(screen, firearm, QStringLiteral("menu-removed-firearm-make-Kolt")).isValid());
}

TEST_F(MenuEditorScreenTest, aFailedWriteSaysSoAndShowsWhatIsStored)
{
    save(models::firearmKind(), {{"make", "Kolt"}, {"model", "1911"}});
    auto* screen = openEditor();
    tap(screen, QStringLiteral("firearm"), QStringLiteral("make"), QStringLiteral("Kolt"));
    // A database that refuses writes: its settings table is gone.
    await(state->db()->run([](data::Connection& connection) {
        connection.prepare(QStringLiteral("DROP TABLE app_settings")).step();
    }));
    screen->findChild<QPushButton*>(QStringLiteral("remove-checked-firearm"))->click();
    EXPECT_EQ(awaitSnack(), QStringLiteral("Could not finish this action."));
    // The page must have had time to redraw, or the checks below would see only the rows from
    // before the attempt.
    settle();
    EXPECT_TRUE(valueRow(screen, QStringLiteral("firearm"), QStringLiteral("make"), QStringLiteral("Kolt")).isValid());
    EXPECT_FALSE(rowKeyed(screen, QStringLiteral("firearm"), QStringLiteral("menu-removed-firearm-make-Kolt")).isValid());
}

TEST(MenuValues, listsEachValueOnceWithItsOriginAndCount)
{
    const models::FieldSpec* caliber = nullptr;
    for (const models::FieldSpec* field : ui::menuFields(models::firearmKind()))
        if (field->key == QLatin1String("caliber"))
            caliber = field;
    ASSERT_NE(caliber, nullptr);
    // Trimmed, these are 9mm once, 9MM twice and Zzz once. Case is kept apart, so only the first
    // joins the built-in 9mm.
    const data::RecordList rows = {{{"caliber", "9mm"}}, {{"caliber", " 9MM "}}, {{"caliber", "9MM"}}, {{"caliber", "Zzz"}}};
    const auto listed = ui::fieldMenuValues(*caliber, rows).listed;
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
    // A built-in value that no item uses is still listed, with a count of 0.
    EXPECT_EQ(find(QStringLiteral(".45 cal"))->itemCount, 0);
    EXPECT_EQ(find(QStringLiteral("Zzz"))->itemCount, 1);
    EXPECT_FALSE(find(QStringLiteral("Other")).has_value());
    // The order is that of plain string comparison, so capitals sort before small letters.
    EXPECT_TRUE(std::is_sorted(listed.begin(), listed.end(), [](const auto& a, const auto& b) { return a.value < b.value; }));

    // The second tick's value contains the character 0x1F. The result must hold Zzz alone, so
    // neither that value nor a piece of it may end up among the hidden ones.
    const QSet<QString> ticked = {ui::menuTickKey(QStringLiteral("caliber"), QStringLiteral("Zzz")),
                                  ui::menuTickKey(QStringLiteral("caliber"), QStringLiteral("a") + QChar(0x1F) + QStringLiteral("b"))};
    const services::HiddenMenuValues hidden = ui::hideTicked({}, QStringLiteral("firearm"), ticked);
    EXPECT_EQ(hidden.valuesFor(QStringLiteral("firearm"), QStringLiteral("caliber")), QSet<QString>{QStringLiteral("Zzz")});
}

TEST_F(MenuEditorScreenTest, aRowOfTheReviewSheetClosesItAndOpensThatItemsPage)
{
    // Both firearms share the make, so the sheet for Kolt has a row for each and the archived one
    // is listed as well.
    const QString current = save(models::firearmKind(), {{"make", "Kolt"}, {"model", "1911"}});
    const QString archived = save(models::firearmKind(), {{"make", "Kolt"}, {"model", "Python"}, {"archived", true}});
    auto* screen = openEditor();
    expand(screen, QStringLiteral("firearm"));
    QPushButton* review = rowButton(screen, QStringLiteral("menu-review-firearm-make-Kolt"));
    ASSERT_NE(review, nullptr);
    ASSERT_TRUE(review->isEnabled());
    // The same Review button is used in each round, which relies on the editor keeping its rows
    // while an item page lies above it.
    for (const QString& id : {archived, current}) {
        review->click();
        ASSERT_NE(awaitPanel(QStringLiteral("menu-matches-sheet")), nullptr);
        // The sheet is not part of the editor page, so its list is searched for from the
        // navigator.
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
        // The page is pushed some time after the click, so the cast is repeated until the current
        // page is an item page; the condition also stores the pointer used below.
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
    // Gives a page opened late the chance to appear, so the check that follows does not pass
    // merely by being early.
    QCoreApplication::processEvents();
    EXPECT_EQ(navigator.currentPage(), screen);
}

TEST(MenuValues, countsEveryRowOfAValueHeldByManyAndGivesThemInOrder)
{
    // Model "M<k>" on every row i with i % 40 == k, blanks around it on every third row, and only
    // blanks on the rows i % 100 == 99, which hold no value: those fall on M19 and M39, 5 each.
    data::RecordList rows;
    for (int i = 0; i < 1000; ++i) {
        const QString model = QStringLiteral("M") + QString::number(i % 40);
        rows.push_back({{"serialNumber", QString::number(i)},
                        {"model", i % 100 == 99 ? QStringLiteral("   ") : i % 3 == 0 ? QStringLiteral(" %1 ").arg(model) : model}});
    }
    const ui::KindMenuValues values = ui::kindMenuValues(models::firearmKind(), rows);
    const ui::FieldMenuValues* models = values.field(QStringLiteral("model"));
    ASSERT_NE(models, nullptr);
    ASSERT_EQ(models->listed.size(), 40u);
    for (const ui::ListedMenuValue& listed : models->listed) {
        const int k = listed.value.mid(1).toInt();
        // Each model falls on 1000 / 40 = 25 rows. M19 and M39 each lose 5 of theirs to the rows
        // holding only blanks, which leaves 20.
        EXPECT_EQ(listed.itemCount, k == 19 || k == 39 ? 20 : 25) << qPrintable(listed.value);
        EXPECT_FALSE(listed.builtIn);
    }
    const data::RecordList holding = values.rowsHolding(QStringLiteral("model"), QStringLiteral("M7"));
    ASSERT_EQ(holding.size(), 25u);
    // Row numbers 7, 47, 87 and so on up to 967 must come in that order. Row 87 is divisible by 3
    // and has blanks around its model, so matching has to ignore them.
    for (std::size_t n = 0; n < holding.size(); ++n)
        EXPECT_EQ(holding[n].value(QStringLiteral("serialNumber")).toString(), QString::number(7 + 40 * int(n)));
    // The remainder of a division by 40 goes no higher than 39, so no row holds M40.
    EXPECT_TRUE(values.rowsHolding(QStringLiteral("model"), QStringLiteral("M40")).empty());
    EXPECT_TRUE(values.rowsHolding(QStringLiteral("serialNumber"), QStringLiteral("7")).empty()) << "not a menu field";
}

TEST_F(MenuEditorScreenTest, aMenuOfThousandsOfValuesIsOneListWhileTheWindowKeepsAnswering)
{
    // Two firearms per model and one make on all: tallied value by value over every row, and drawn
    // as a row of widgets each, these hold the event loop for seconds.
    const int count = inputSizedForThisBuild(4000);
    // Halving the index gives rows 0 and 1 the model "Model 0", rows 2 and 3 "Model 1", and so on.
    // For 4000 rows that makes 2000 models, the last being "Model 1999".
    saveMany(models::firearmKind(), count, [](int i) {
        return data::Record{{"make", "Kolt"}, {"model", QStringLiteral("Model %1").arg(i / 2)}};
    });
    // Started only after the rows are stored, so the time taken to fill the database is not
    // measured.
    UiGapWatch watch;
    auto* screen = openEditor();
    expand(screen, QStringLiteral("firearm"));
    // The measurement must cover the first drawing of the list, so the test waits until the view
    // has made buttons for its rows.
    ASSERT_TRUE(QTest::qWaitFor([&] { return valuesOf(screen, QStringLiteral("firearm"))->rowWidgetsMade() > 0; }, 5000));
    QCoreApplication::processEvents();
    EXPECT_LT(watch.longestOwnMs(), kBlockedEventLoopMs);

    const QString firearm = QStringLiteral("firearm");
    EXPECT_EQ(valueRow(screen, firearm, QStringLiteral("make"), QStringLiteral("Kolt")).data(ui::TileDelegate::subtitleRole),
              QStringLiteral("From your entries • %1 items").arg(QLocale(QLocale::English, QLocale::UnitedStates).toString(count)))
        << "a count of thousands is grouped as every count is";
    // Takes the first model, one from the middle and the last. For 4000 rows these are 0, 1000 and
    // 1999; the numbers follow the count, since its size depends on the build.
    for (const int model : {0, count / 4, count / 2 - 1})
        EXPECT_EQ(valueRow(screen, firearm, QStringLiteral("model"), QStringLiteral("Model %1").arg(model))
                      .data(ui::TileDelegate::subtitleRole),
                  QStringLiteral("From your entries • 2 items"));
    ui::RowsView* view = valuesOf(screen, firearm);
    // The list holds a row for each model plus the make, so it is longer than half the count. The
    // small widget numbers below are thus not due to a short list.
    EXPECT_GT(view->model()->rowCount(), count / 2);
    EXPECT_LT(view->rowWidgetsMade(), 100) << "buttons only on the rows in sight";
    EXPECT_LT(screen->findChildren<QPushButton*>().size(), 100) << "no widget per value";
}

TEST_F(MenuEditorScreenTest, theKeyboardOpensAKindTicksAValueAndReviewsIt)
{
    save(models::firearmKind(), {{"make", "Kolt"}, {"model", "1911"}});
    auto* screen = openEditor();
    screen->setFocus();
    auto* entry = screen->findChild<ui::ListTile*>(QStringLiteral("menu-kind-firearm"));
    ASSERT_EQ(QApplication::focusWidget(), entry) << "focus starts on the first kind";
    QTest::keyClick(entry, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return entry->isChecked(); }, 2000));
    ui::RowsView* view = valuesOf(screen, QStringLiteral("firearm"));
    ASSERT_TRUE(view->isVisible());
    QTest::keyClick(entry, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), view);
    const QModelIndex kolt = valueRow(screen, QStringLiteral("firearm"), QStringLiteral("make"), QStringLiteral("Kolt"));
    // Stops as soon as the value is current. The limit of three presses keeps a list that never
    // gets there from looping for ever.
    for (int step = 0; step < 3 && view->currentIndex() != kolt; ++step)
        QTest::keyClick(view, Qt::Key_Down);
    ASSERT_EQ(view->currentIndex(), kolt) << "the field's heading is stepped over";
    auto* remove = screen->findChild<QPushButton*>(QStringLiteral("remove-checked-firearm"));
    QTest::keyClick(view, Qt::Key_Space);
    EXPECT_TRUE(isTicked(kolt));
    EXPECT_TRUE(remove->isEnabled());
    // Return toggles just as Space does, so it takes the tick away again; the Space after it puts
    // the tick back.
    QTest::keyClick(view, Qt::Key_Return);
    EXPECT_FALSE(isTicked(kolt));
    EXPECT_FALSE(remove->isEnabled());
    QTest::keyClick(view, Qt::Key_Space);
    EXPECT_TRUE(isTicked(kolt));

    QPushButton* review = rowButton(screen, QStringLiteral("menu-review-firearm-make-Kolt"));
    ASSERT_NE(review, nullptr);
    QTest::keyClick(view, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), review) << "Tab goes to the current row's Review";
    QTest::keyClick(review, Qt::Key_Return);
    QWidget* sheet = awaitPanel(QStringLiteral("menu-matches-sheet"));
    ASSERT_NE(sheet, nullptr);
    QTest::keyClick(sheet, Qt::Key_Escape);
    EXPECT_TRUE(awaitPanelGone(QStringLiteral("menu-matches-sheet")));
    // The first Escape may close only the sheet. The editor must still be the current page, so
    // that the Escape sent to the list below is the one that leaves it.
    EXPECT_EQ(navigator.currentPage(), screen);

    view->setFocus();
    QTest::keyClick(view, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return navigator.currentPage() != screen; }, 5000)) << "Escape backs out of the page";
}

} // namespace
