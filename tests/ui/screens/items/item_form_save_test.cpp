/*
 * Drives the item form as a user would, from opening it to what ends up in the database, for new
 * items, edits, repeated serial numbers, duplicate ammo lots and failing writes. Saving runs
 * asynchronously, so the tests wait for a sign of its end before they read the tables: the
 * navigator's depth falling from 2 to 1, a dialog button, the duplicate bar or a snack. The future
 * kept in result by the fixture's open() carries what the closed form handed back, a new id or a
 * BoxMerge. Failures are provoked in the database itself, by temporary triggers or an unreadable
 * row.
 */
#include "item_form_fixture.h"

#include "app/ui/screens/items/item_detail_screen.h"

#include "app/data/ammo_history.h"
#include "app/data/repository.h"
#include "app/data/statement.h"
#include "app/services/item_actions.h"
#include "app/ui/screens/items/open_new_item_form.h"
#include "app/ui/widgets/field_frame.h"
#include "support/diagnostic_log_text.h"

namespace {

using data::Record;
using models::ammoKind;
using models::firearmKind;

class ItemFormSave : public ItemFormFixture {};

TEST_F(ItemFormSave, aNewFirearmIsStoredAndItsIdGivenToTheOpener)
{
    std::optional<QString> savedId;
    // The context and the output pointer are passed as parameters because a coroutine copies its
    // parameters into its own frame. Captures would live in the lambda object, a temporary that is
    // gone after this statement while the coroutine is still suspended.
    runDetached([](QWidget* context, std::optional<QString>* out) -> QCoro::Task<> {
        ui::NewItemOptions options;
        options.onSaved = [out](QString id) -> QCoro::Task<> {
            *out = id;
            co_return;
        };
        co_await ui::openNewItemForm(context, firearmKind(), options);
    }(firstPage, &savedId));
    // Read without waiting: the detached coroutine runs up to its first suspension before
    // runDetached returns, and the form has to be pushed by then.
    auto* form = qobject_cast<ui::ItemFormScreen*>(navigator->currentPage());
    ASSERT_TRUE(form);
    ASSERT_TRUE(QTest::qWaitFor([form] { return form->isLoaded(); }, 10000));
    QTest::keyClicks(suggestBox("make"), "Colt");
    QTest::keyClicks(suggestBox("model"), "Python");
    // Typed in lower case and expected back as "AB12", so the serial is put in capitals on its way
    // to the database.
    QTest::keyClicks(line("input-serialNumber"), "ab12");
    pick(dropdown("firearmType"), "Revolver");
    find<QPushButton>("save-item")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return savedId.has_value(); }, 10000));
    // The form is gone and the new item's page stands in its place.
    EXPECT_TRUE(QTest::qWaitFor([&] { return navigator->depth() == 2; }, 5000));
    auto* detail = qobject_cast<ui::ItemDetailScreen*>(navigator->currentPage());
    ASSERT_TRUE(detail);
    EXPECT_EQ(detail->itemId(), *savedId);
    const std::optional<Record> stored = await(firearmKind().repo(db()).getOne(*savedId));
    ASSERT_TRUE(stored);
    EXPECT_EQ(stored->value("make"), data::Value("Colt"));
    EXPECT_EQ(stored->value("model"), data::Value("Python"));
    EXPECT_EQ(stored->value("serialNumber"), data::Value("AB12"));
    EXPECT_EQ(stored->value("firearmType"), data::Value("Revolver"));
    // Nobody touched this switch, and it must be stored as false and not left null.
    EXPECT_EQ(stored->value("antique"), data::Value(false));
}

TEST_F(ItemFormSave, theFirstFailedCheckOpensEveryCardAndShowsTheMessages)
{
    ui::ItemFormScreen* form = open(firearmKind());
    // The number at the end of the section's object name tells whether the card is open: 0 for
    // closed, 1 for open. A closed card still holds its fields, only hidden, which is why the
    // price can be set below.
    ASSERT_TRUE(find<QWidget>("section-acquisition-0"));
    EXPECT_FALSE(find<QWidget>("section-acquisition-0")->findChild<QLineEdit*>("input-purchasePriceCents")->isVisible());
    // A currency sign without digits fails the price check, and the make is left empty as well.
    // One save must show both messages, including the one in the card that was closed.
    line("input-purchasePriceCents")->setText("$");
    clickSave(form);
    EXPECT_EQ(find<ui::SuggestField>("suggest-make")->errorText(), QStringLiteral("Make is required"));
    ASSERT_TRUE(find<QWidget>("section-acquisition-1"));
    EXPECT_FALSE(find<QWidget>("section-acquisition-0"));
    EXPECT_TRUE(line("input-purchasePriceCents")->isVisible());
    QTest::qWait(0);
    ui::FieldFrame* price = find<QWidget>("field-purchasePriceCents")->findChild<ui::FieldFrame*>();
    EXPECT_EQ(price->errorText(), QStringLiteral("Enter an amount, e.g. 599.99"));
    EXPECT_TRUE(price->findChild<QLabel*>("fieldError")->isVisible());
    EXPECT_TRUE(all(firearmKind()).empty());
    EXPECT_FALSE(form->isBusy());
}

TEST_F(ItemFormSave, aRepeatedSerialAsksAndGoBackStoresNothing)
{
    put(firearmKind(), Record{{"make", "Colt"}, {"model", "M1911"}, {"serialNumber", "AB 123"}});
    ui::ItemFormScreen* form = open(firearmKind());
    QTest::keyClicks(suggestBox("make"), "Colt");
    QTest::keyClicks(suggestBox("model"), "Commander");
    // Differs from the stored "AB 123" in case, in the number of inner blanks and by a trailing
    // blank, and must still count as the same serial.
    line("input-serialNumber")->setText("ab   123 ");
    clickSave(form);
    ASSERT_TRUE(waitForDialogButton("Go back"));
    dialogButton("Go back")->click();
    // The form stays busy while the question is open, so the end of busy marks that the answer has
    // been handled and the row count can be trusted to stay at one.
    ASSERT_TRUE(QTest::qWaitFor([form] { return !form->isBusy(); }));
    EXPECT_EQ(all(firearmKind()).size(), 1u);
    EXPECT_EQ(navigator->currentPage(), form);
    // Asked again on the next save; "Save anyway" stores it and is not asked a third time.
    clickSave(form);
    ASSERT_TRUE(waitForDialogButton("Save anyway"));
    dialogButton("Save anyway")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigator->depth() == 1; }, 10000));
    EXPECT_EQ(all(firearmKind()).size(), 2u);
    // A plain save closes the form with the new item's id as a string. A merge into an existing
    // lot hands back a BoxMerge instead, so callers tell the two apart by the type.
    EXPECT_EQ(await(QFuture<QVariant>(result)).metaType(), QMetaType::fromType<QString>());
}

TEST_F(ItemFormSave, editingKeepsItsOwnSerialWithoutAQuestion)
{
    const QString id = put(firearmKind(), Record{{"make", "Colt"}, {"model", "M1911"}, {"serialNumber", "AB 123"}});
    // The row is read back so that the form gets the id and every stored column. Passing a row to
    // open() is what makes it an edit.
    const Record row = *await(firearmKind().repo(db()).getOne(id));
    ui::ItemFormScreen* form = open(firearmKind(), {}, std::nullopt, row);
    EXPECT_EQ(find<QPushButton>("save-item")->text(), QStringLiteral("✓  Save changes"));
    line("input-roundCount")->setText("250");
    clickSave(form);
    // No dialog button is clicked here. If the item's own serial were taken for a repeat, the
    // question would hold the form open and this wait would run out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigator->depth() == 1; }, 10000));
    EXPECT_EQ(await(firearmKind().repo(db()).getOne(id))->value("roundCount"), data::Value(250));
}

// An item deleted from its list while its edit form is open (the delete's undo window still
// open) is not brought back by saving the form: the save is refused with a sentence, nothing is
// written and the form keeps what was typed.
TEST_F(ItemFormSave, anEditSavedOverAnItemDeletedMeanwhileIsRefused)
{
    const QString id = put(firearmKind(), Record{{"make", "Colt"}, {"model", "M1911"}});
    const Record row = *await(firearmKind().repo(db()).getOne(id));
    ui::ItemFormScreen* form = open(firearmKind(), {}, std::nullopt, row);
    // A soft delete leaves the row in the table with a mark, so getOne still finds it below. The
    // snapshot is what undoDelete needs to take the mark away again.
    const services::UndoSnapshot deleted = await(state->actions().softDeleteMany(firearmKind(), {id}));
    line("input-roundCount")->setText("250");
    clickSave(form);
    ASSERT_TRUE(QTest::qWaitFor([&] { return snacks->hasMessage(); }, 10000));
    EXPECT_EQ(snacks->message(), QStringLiteral("This item has been deleted, so your changes were not saved."));
    const Record stored = *await(firearmKind().repo(db()).getOne(id));
    EXPECT_TRUE(data::isDeletedRow(stored));
    EXPECT_TRUE(stored.value("roundCount").isNull());
    EXPECT_EQ(navigator->currentPage(), form);
    EXPECT_TRUE(form->isDirty());
    EXPECT_FALSE(form->isBusy());
    EXPECT_EQ(line("input-roundCount")->text(), QStringLiteral("250"));

    // Once the delete is undone, the same form saves.
    await(state->actions().undoDelete(deleted));
    clickSave(form);
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigator->depth() == 1; }, 10000));
    EXPECT_EQ(await(firearmKind().repo(db()).getOne(id))->value("roundCount"), data::Value(250));
}

TEST_F(ItemFormSave, aFailedSaveSaysSoAndKeepsEverything)
{
    // The trigger aborts each insert into firearms with the text "refused", which must turn up in
    // the diagnostic log. A temporary trigger exists only on the connection that made it, so the
    // form's save has to go through this same connection. Reads are not affected, and the form
    // loads as usual.
    await(db().run([](data::Connection& c) {
        c.prepare("CREATE TEMP TRIGGER refuse BEFORE INSERT ON firearms BEGIN SELECT RAISE(ABORT, 'refused'); END")
            .run();
    }));
    ui::ItemFormScreen* form = open(firearmKind());
    QTest::keyClicks(suggestBox("make"), "Colt");
    QTest::keyClicks(suggestBox("model"), "Python");
    clickSave(form);
    ASSERT_TRUE(QTest::qWaitFor([&] { return snacks->hasMessage(); }, 10000));
    EXPECT_EQ(snacks->message(), QStringLiteral("Your changes could not be saved. Please try again."));
    EXPECT_TRUE(diagnosticLogText().contains(QStringLiteral("refused"))) << "the cause is recorded";
    EXPECT_FALSE(form->isBusy());
    EXPECT_TRUE(find<QPushButton>("save-item")->isEnabled());
    EXPECT_TRUE(form->isDirty());
    EXPECT_EQ(suggestBox("make")->text(), QStringLiteral("Colt"));
    EXPECT_EQ(navigator->currentPage(), form);
}

// Starts with one stored lot of 50 rounds. Its caliber, brand and load are what a new lot has to
// share to be taken for a duplicate.
class DuplicateLot : public ItemFormFixture {
protected:
    QString existing;
    void SetUp() override
    {
        ItemFormFixture::SetUp();
        existing = put(ammoKind(), Record{{"caliber", "9mm Luger"}, {"brand", "Federal"}, {"load", "FMJ"}, {"quantity", 50}});
    }
    // Converted to a signed number so that a test can compare it with an earlier count plus one.
    qint64 historyRows() { return qint64(await(data::ammoHistory(state->db())).size()); }
    ui::ItemFormScreen* openMatchingLot()
    {
        // Opens a new lot like the stored one, enters 20 rounds and saves. The save stops at the
        // duplicate bar with nothing written, and the caller goes on by clicking one of its
        // buttons.
        ui::ItemFormScreen* form =
            open(ammoKind(), {}, Record{{"caliber", "9mm Luger"}, {"brand", "Federal"}, {"load", "FMJ"}});
        line("input-quantity")->setText("20");
        clickSave(form);
        EXPECT_TRUE(QTest::qWaitFor([&] { return find<QWidget>("duplicate-lot-bar")->isVisible(); }, 10000));
        return form;
    }
};

TEST_F(DuplicateLot, addToExistingRaisesTheLotOnceWithOneHistoryRow)
{
    // Counted before the merge, because storing the first lot may already have left rows in the
    // history. Only the difference matters.
    const qint64 before = historyRows();
    ui::ItemFormScreen* form = openMatchingLot();
    EXPECT_FALSE(form->isBusy());
    const QString bar = find<QWidget>("duplicate-lot-bar")->findChildren<QLabel*>().first()->text();
    EXPECT_TRUE(bar.startsWith(QStringLiteral("Add 20 rounds to existing lot "))) << bar.toStdString();
    find<QPushButton>("dup-add-existing")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigator->depth() == 1; }, 10000));
    const QVariant handed = await(QFuture<QVariant>(result));
    ASSERT_EQ(handed.metaType(), QMetaType::fromType<services::BoxMerge>());
    EXPECT_EQ(handed.value<services::BoxMerge>().count, 20);
    // The lot handed back is the one from before the merge, still at 50, along with the 20 rounds
    // added. The table already holds 50 + 20 = 70.
    EXPECT_EQ(handed.value<services::BoxMerge>().lot.value("quantity"), data::Value(50));
    const data::RecordList lots = all(ammoKind());
    ASSERT_EQ(lots.size(), 1u);
    EXPECT_EQ(lots.front().value("quantity"), data::Value(70));
    EXPECT_EQ(historyRows(), before + 1);
}

TEST_F(DuplicateLot, keepSeparateStoresASecondLotAndDoesNotAskAgain)
{
    openMatchingLot();
    find<QPushButton>("dup-keep-separate")->click();
    // The form closes without a second click, so choosing to keep the lots apart also finishes the
    // save that the bar had interrupted.
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigator->depth() == 1; }, 10000));
    EXPECT_EQ(all(ammoKind()).size(), 2u);
}

TEST_F(DuplicateLot, theLotChangedMeanwhileReplacesTheBarAndWritesNothing)
{
    openMatchingLot();
    // Only the brand is given, and the other columns keep their values, as the quantity of 50
    // checked below shows. With another brand the lot no longer matches what the bar offered, so
    // adding to it must be refused.
    await(ammoKind().repo(db()).save(Record{{"id", existing}, {"brand", "Winchester"}}));
    find<QPushButton>("dup-add-existing")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !find<QWidget>("duplicate-lot-bar")->isVisible(); }, 10000));
    // The first page and the form: the refusal leaves the form open.
    EXPECT_EQ(navigator->depth(), 2);
    EXPECT_EQ(all(ammoKind()).front().value("quantity"), data::Value(50));
}

TEST_F(DuplicateLot, aMergeWithoutItsOwnHandlerOffersUndo)
{
    ui::NewItemOptions options;
    // The options carry only a prefill. With no handler for a merge, openNewItemForm itself
    // reports the result in a snack with an undo button.
    options.prefill = Record{{"caliber", "9mm Luger"}, {"brand", "Federal"}, {"load", "FMJ"}};
    runDetached(ui::openNewItemForm(firstPage, ammoKind(), options));
    auto* form = qobject_cast<ui::ItemFormScreen*>(navigator->currentPage());
    ASSERT_TRUE(form);
    ASSERT_TRUE(QTest::qWaitFor([form] { return form->isLoaded(); }, 10000));
    line("input-quantity")->setText("20");
    clickSave(form);
    ASSERT_TRUE(QTest::qWaitFor([&] { return find<QWidget>("duplicate-lot-bar")->isVisible(); }, 10000));
    find<QPushButton>("dup-add-existing")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return snacks->hasMessage(); }, 10000));
    EXPECT_TRUE(snacks->message().startsWith(QStringLiteral("Added 20 rounds to "))) << snacks->message().toStdString();
    QPushButton* undo = nullptr;
    for (QPushButton* button : snacks->findChildren<QPushButton*>())
        if (button->text() == QStringLiteral("Undo"))
            undo = button;
    ASSERT_TRUE(undo);
    undo->click();
    // The undo runs on after the click, so the table is read again and again until the lot is back
    // from 70 to 50.
    ASSERT_TRUE(QTest::qWaitFor([&] { return all(ammoKind()).front().value("quantity") == data::Value(50); }, 10000));
}

} // namespace

namespace {

TEST_F(DuplicateLot, noCountOrAnEditedLotNeverLooksForADuplicate)
{
    ui::ItemFormScreen* form = open(ammoKind(), {}, Record{{"caliber", "9mm Luger"}, {"brand", "Federal"}, {"load", "FMJ"}});
    clickSave(form); // quantity 0
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigator->depth() == 1; }, 10000));
    const data::RecordList lots = all(ammoKind());
    ASSERT_EQ(lots.size(), 2u);
    // The two lots differ by id only in a way the test can rely on, so the new one is found by
    // ruling out the seeded one, whatever order getAll returns.
    const Record second = lots.front().value("id") == data::Value(existing) ? lots.back() : lots.front();
    // This lot shares its caliber, brand and load with the seeded one, and now gets a count as
    // well. As an edit it must still save straight away: a duplicate bar would keep the form open
    // and the depth at 2.
    open(ammoKind(), {}, std::nullopt, second);
    line("input-quantity")->setText("30");
    clickSave(form);
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigator->depth() == 1; }, 10000));
    EXPECT_EQ(await(ammoKind().repo(db()).getOne(second.value("id").toString()))->value("quantity"), data::Value(30));
}

TEST_F(ItemFormSave, leavingWithoutSavingRunsNoCallback)
{
    bool called = false;
    ui::NewItemOptions options;
    options.onSaved = [&called](QString) -> QCoro::Task<> {
        called = true;
        co_return;
    };
    bool ended = false;
    // The flag is set only after openNewItemForm has returned. Waiting for it makes sure that a
    // callback, if there were one, has had its chance to run before the test checks that none did.
    runDetached([](QWidget* context, ui::NewItemOptions o, bool* done) -> QCoro::Task<> {
        co_await ui::openNewItemForm(context, firearmKind(), o);
        *done = true;
    }(firstPage, options, &ended));
    ASSERT_EQ(navigator->depth(), 2);
    auto* form = qobject_cast<ui::ItemFormScreen*>(navigator->currentPage());
    ASSERT_TRUE(QTest::qWaitFor([form] { return form->isLoaded(); }, 10000));
    // Takes the focus out of the form's fields before Escape is sent to the navigator. Nothing has
    // been entered, so the form closes without having to be confirmed.
    navigator->setFocus();
    QTest::keyClick(navigator, Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return ended; }));
    EXPECT_FALSE(called);
    EXPECT_FALSE(snacks->hasMessage());
}

} // namespace

namespace {

TEST_F(DuplicateLot, aFailedMergeSaysSoAndKeepsTheBar)
{
    ui::ItemFormScreen* form = openMatchingLot();
    // Set only once the bar is showing, and only against updates, so that the merge is the one
    // step that fails. Storing the seeded lot and looking for duplicates are already done by then.
    await(db().run([](data::Connection& c) {
        c.prepare("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON ammo_lots BEGIN SELECT RAISE(ABORT, 'refused'); END")
            .run();
    }));
    find<QPushButton>("dup-add-existing")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return snacks->hasMessage(); }, 10000));
    EXPECT_EQ(snacks->message(), QStringLiteral("The lot could not be updated. Please try again."));
    EXPECT_FALSE(form->isBusy());
    // The bar and its button must stay usable, so that the user can try the same merge again
    // without saving the form anew.
    EXPECT_TRUE(find<QPushButton>("dup-add-existing")->isEnabled());
    EXPECT_TRUE(find<QWidget>("duplicate-lot-bar")->isVisible());
    EXPECT_TRUE(form->isDirty());
    EXPECT_EQ(all(ammoKind()).front().value("quantity"), data::Value(50));
}

} // namespace

namespace {

// Fills every required field the form shows with something valid.
void fillRequired(ItemFormFixture& fixture, const models::TableItemKind& kind,
                  const std::function<QWidget*(const QString&)>& find)
{
    (void)fixture;
    // The widgets are looked up through the function passed in, because the fixture's own find()
    // is protected and out of reach of a free function.
    for (const models::FieldSpec* field : kind.fields()) {
        if (!field->required)
            continue;
        // The object name tells which control a field has. A name that is not found gives null,
        // and the next kind of control is tried. A required field that is hidden matches none of
        // them and is left alone.
        if (auto* suggest = qobject_cast<ui::SuggestField*>(find("suggest-" + field->key)); suggest && suggest->isVisible())
            suggest->setText("Test " + field->key);
        else if (auto* box = qobject_cast<QLineEdit*>(find("input-" + field->key)); box && box->isVisible())
            box->setText(field->type == models::FieldType::integer ? QStringLiteral("1") : "Test " + field->key);
        else if (auto* menu = qobject_cast<ui::AppDropdown*>(find("dropdown-" + field->key)); menu && menu->isVisible()) {
            // The menu is opened before an entry is picked, as in the fixture's pick(). The first
            // entry will do, since any listed value is valid.
            menu->openMenu();
            menu->pickIndex(0);
        }
    }
}

// The parameter is an index into models::allKinds(), so one test body runs once for each kind.
class EveryKind : public ItemFormFixture, public ::testing::WithParamInterface<int> {};

TEST_P(EveryKind, opensValidatesSavesAndEditsItsRecord)
{
    const models::TableItemKind& kind = *models::allKinds().at(GetParam());
    ui::ItemFormScreen* form = open(kind);
    // The first save is made on an empty form and must be held back by the checks, leaving the
    // form on top of the first page.
    find<QPushButton>("save-item")->click();
    QTest::qWait(0);
    EXPECT_EQ(navigator->depth(), 2) << kind.id().toStdString(); // every kind has a required field
    fillRequired(*this, kind, [this](const QString& name) { return find<QWidget>(name); });
    find<QPushButton>("save-item")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigator->depth() == 1; }, 10000)) << kind.id().toStdString();
    const QString id = await(QFuture<QVariant>(result)).toString();
    const std::optional<Record> stored = await(kind.repo(db()).getOne(id));
    ASSERT_TRUE(stored);
    // Opens the stored record and saves it unchanged. What the form stored must pass its own
    // checks again, and the save must update the row: a second insert would make the final count
    // 2.
    open(kind, {}, std::nullopt, *stored);
    find<QPushButton>("save-item")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigator->depth() == 1; }, 10000)) << kind.id().toStdString();
    EXPECT_EQ(all(kind).size(), 1u);
    (void)form;
}

// The end of the range is not included, so the indexes are 0 to 4. A kind at index 5 or later is
// not tested until the end is raised.
INSTANTIATE_TEST_SUITE_P(Kinds, EveryKind, ::testing::Range(0, 5));

} // namespace

namespace {

TEST_F(ItemFormSave, aLookupOfLotsThatFailsCountsAsNoDuplicate)
{
    // Written in plain SQL, past the repository, so that the row can hold timestamps that cannot
    // be read as times. It shares caliber and brand with the lot entered below, so the duplicate
    // lookup runs into it.
    await(db().run([](data::Connection& c) {
        c.exec("INSERT INTO ammo_lots (id, created_at, updated_at, caliber, brand, quantity) VALUES "
               "('unreadable', 'not a time', 'not a time', '9mm Luger', 'Federal', 5)");
    }));
    // The suggestions cannot be read either: the form stays usable without them.
    auto* form = new ui::ItemFormScreen(*state, ammoKind(), {}, Record{{"caliber", "9mm Luger"}, {"brand", "Federal"}});
    result = navigator->push(form);
    // A short fixed wait, because open() would fail the test if isLoaded() did not become true,
    // and the form's loads meet the unreadable row here.
    QTest::qWait(50);
    line("input-quantity")->setText("20");
    clickSave(form);
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigator->depth() == 1; }, 10000));
    const QString id = await(QFuture<QVariant>(result)).toString();
    // Reads the new row alone by its id. Listing all lots would run into the unreadable row again.
    EXPECT_EQ(await(ammoKind().repo(db()).getOne(id))->value("quantity"), data::Value(20));
}

} // namespace
