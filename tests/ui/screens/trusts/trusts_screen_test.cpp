/*
 * Exercises the list of trusts and the page that edits one, over the fixture's encrypted database.
 * A test saves records, opens a page, waits until it has loaded and works it with clicks and keys.
 * The outcome is read from the widgets, from the database or from the future that finishes when
 * the page closes. An item belongs to a trust through the id in its trustId field, so the trust is
 * saved before its items.
 */
#include "app/ui/screens/trusts/trusts_screen.h"

#include "app/diagnostics.h"
#include "app/services/trust_store.h"
#include "app/ui/format.h"
#include "app/ui/screens/trusts/trust_edit_screen.h"
#include "app/ui/screens/items/item_detail_screen.h"
#include "app/ui/widgets/date_field.h"
#include "app/ui/widgets/documents_section.h"
#include "app/ui/widgets/list_tile.h"
#include "app/ui/widgets/rows_view.h"
#include "app/ui/widgets/tile_delegate.h"
#include "support/on_screen.h"
#include "support/temp_dir.h"
#include "ui/screens/secondary_screen_fixture.h"

#include <QCoroFuture>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QToolButton>

using ui::ListTile;
using ui::TrustEditScreen;
using ui::TrustsScreen;

namespace {

class TrustsScreenTest : public SecondaryScreenFixture {
protected:
    QString saveTrust(data::Record trust) { return await(state->trusts().save(std::move(trust))); }
    QString saveItem(const models::ItemKind& kind, data::Record record)
    {
        return await(kind.repo(*state->db()).save(std::move(record)));
    }
    // Opens the page for the trust with this id, or for a new one without an id. The future of its
    // result goes into the member, where a second call replaces it.
    TrustEditScreen* openEdit(std::optional<QString> id, bool returnId)
    {
        auto* screen = new TrustEditScreen(*state, std::move(id), returnId);
        result = navigator.push(screen);
        // An EXPECT, because the ASSERT macros return without a value and cannot be used in a
        // function that returns one.
        EXPECT_TRUE(QTest::qWaitFor([&] { return screen->isLoaded(); }, 5000));
        return screen;
    }
    QLineEdit* field(QWidget* screen, const QString& name) { return screen->findChild<QLineEdit*>(name); }
    void type(QLineEdit* edit, const QString& text)
    {
        // keyClicks types at the cursor, so the old text is selected and deleted first to be
        // replaced and not added to.
        edit->selectAll();
        QTest::keyClick(edit, Qt::Key_Backspace);
        QTest::keyClicks(edit, text);
    }
    // Finds a deleted trust as well, since deletion keeps the row and only sets its deleted field.
    std::optional<data::Record> stored(const QString& id) { return await(state->trusts().repo().getOne(id)); }
    // The row of the item under "Registered to this trust"; invalid while there is none.
    static QModelIndex itemRow(TrustEditScreen* edit, const QString& id)
    {
        QAbstractItemModel* model = edit->itemsView()->model();
        for (int row = 0; row < model->rowCount(); ++row)
            if (model->index(row, 0).data(ui::TileDelegate::keyRole).toString() == QStringLiteral("trust-item-") + id)
                return model->index(row, 0);
        // An invalid index gives an invalid QVariant as its data, so callers may read a missing
        // row and get empty text.
        return {};
    }

    // Set by openEdit and finished when the page closes. It carries the trust's id after a save on
    // a page opened to return it, and an invalid value after a delete.
    QFuture<QVariant> result;
};

TEST_F(TrustsScreenTest, tilesCountPeopleAndItemsInTheirOwnWords)
{
    const struct {
        // Trustees are stored one name to a line, so "Ann\nBob" counts as 2 people. Without a date
        // or without trustees that part of the subtitle is left out, but the number of items stays
        // even at 0.
        data::Record trust;
        int items;
        QString subtitle;
    } cases[] = {
        {{{"name", "Alpha Trust"}, {"trustees", "Ann"}}, 1, QStringLiteral("1 person • 1 item")},
        {{{"name", "Beta Trust"}, {"trustees", "Ann\nBob"}, {"trustDate", QDateTime(QDate(2024, 2, 3), QTime(12, 0)).toMSecsSinceEpoch()}},
         2, QStringLiteral("Dated ") + formatDate(QDateTime(QDate(2024, 2, 3), QTime(12, 0))) + QStringLiteral(" • 2 people • 2 items")},
        {{{"name", "Gamma Trust"}}, 0, QStringLiteral("0 items")},
    };
    QStringList ids;
    for (const auto& c : cases) {
        const QString id = saveTrust(c.trust);
        ids << id;
        // The second item of a trust is archived, so the "2 items" of Beta Trust shows that
        // archived items are counted too.
        for (int i = 0; i < c.items; ++i)
            saveItem(models::suppressorKind(), {{"make", "SilencerCo"}, {"model", QString::number(i)}, {"registeredTo", "Trust"},
                                                {"trustId", id}, {"archived", i == 1}});
    }
    auto* screen = open<TrustsScreen>(*state);
    for (int i = 0; i < int(std::size(cases)); ++i) {
        ListTile* tile = nullptr;
        // Waits for the subtitle and not only for the tile, as the counts may come later. The tile
        // is declared outside, so that a failure can print what it got.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            tile = screen->findChild<ListTile*>(QStringLiteral("trust-") + ids[i]);
            return tile && tile->subtitle() == cases[i].subtitle;
        }, 5000)) << qPrintable(cases[i].subtitle) << " got " << qPrintable(tile ? tile->subtitle() : QString());
    }
    // The tile for an empty list remains a child of the page and is only hidden.
    EXPECT_TRUE(screen->findChild<ListTile*>(QStringLiteral("no-trusts"))->isHidden());
}

TEST_F(TrustsScreenTest, aNewTrustFromTheListStaysOpenAfterItsFirstSave)
{
    auto* list = open<TrustsScreen>(*state);
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->findChild<ListTile*>(QStringLiteral("no-trusts"))->isVisibleTo(list); }, 5000));
    list->findChild<QPushButton*>(QStringLiteral("add-trust"))->click();
    // No wait is needed, because the click has the page pushed before it returns.
    auto* edit = qobject_cast<TrustEditScreen*>(navigator.currentPage());
    ASSERT_NE(edit, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->isLoaded(); }, 5000));
    auto* save = edit->findChild<QPushButton*>(QStringLiteral("save-trust"));
    save->click();
    EXPECT_FALSE(edit->trustId().has_value()) << "a blank name is refused";
    type(field(edit, QStringLiteral("trust-name")), QStringLiteral("  Smith Family Trust "));
    // The three rows hold spaces only, " Ann Smith " and "Bob". Names are trimmed and blank ones
    // dropped, so two lines are stored.
    type(field(edit, QStringLiteral("trustee-0")), QStringLiteral("  "));
    edit->findChild<QPushButton*>(QStringLiteral("add-trustee"))->click();
    type(field(edit, QStringLiteral("trustee-1")), QStringLiteral(" Ann Smith "));
    edit->findChild<QPushButton*>(QStringLiteral("add-trustee"))->click();
    type(field(edit, QStringLiteral("trustee-2")), QStringLiteral("Bob"));
    save->click();
    // Waiting for the message lets the save finish before the id and the row are read.
    EXPECT_EQ(awaitSnack(), QStringLiteral("Trust saved. You can attach its document below."));
    ASSERT_TRUE(edit->trustId().has_value());
    // A trust added from the list keeps its page open after the first save, so that a document can
    // be attached to the id it now has.
    EXPECT_EQ(navigator.currentPage(), edit);
    const std::optional<data::Record> row = stored(*edit->trustId());
    ASSERT_TRUE(row.has_value());
    EXPECT_EQ(row->value(QStringLiteral("name")).toString(), QStringLiteral("Smith Family Trust"));
    EXPECT_EQ(row->value(QStringLiteral("trustees")).toString(), QStringLiteral("Ann Smith\nBob")) << "blank trustees are not stored";
    // Notes that were left empty are stored as null, not as empty text.
    EXPECT_TRUE(row->value(QStringLiteral("notes")).isNull());
    save->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigator.currentPage() == list; }, 5000)) << "the second save closes the page";
    // The list was opened without trusts, so it has to read them again to get this tile.
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->findChild<ListTile*>(QStringLiteral("trust-") + *row->value(QStringLiteral("id")).text()); }, 5000));
}

TEST_F(TrustsScreenTest, aNewTrustFromTheFormClosesAtItsFirstSaveWithItsId)
{
    // With returnId set the page is there to hand back an id, so unlike a page opened from the
    // list it closes at its first save.
    auto* edit = openEdit(std::nullopt, true);
    type(field(edit, QStringLiteral("trust-name")), QStringLiteral("Form Trust"));
    // Return in the name field saves, without the button being pressed.
    QTest::keyClick(field(edit, QStringLiteral("trust-name")), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.isFinished(); }, 5000));
    const QString id = result.result().toString();
    ASSERT_FALSE(id.isEmpty());
    EXPECT_EQ(stored(id)->value(QStringLiteral("name")).toString(), QStringLiteral("Form Trust"));
}

TEST_F(TrustsScreenTest, deleteClosesAtOnceAndUndoBringsTheTrustBack)
{
    const QString id = saveTrust({{"name", "Doomed Trust"}, {"trustees", "Ann"}});
    // The item shows below that the trust's rows are listed, and at the end that undo leaves it
    // registered to the trust.
    saveItem(models::firearmKind(), {{"make", "Colt"}, {"model", "M16"}, {"registeredTo", "Trust"}, {"trustId", id}});
    auto* edit = openEdit(id, false);
    EXPECT_EQ(field(edit, QStringLiteral("trustee-0"))->text(), QStringLiteral("Ann"));
    EXPECT_EQ(edit->itemsView()->model()->rowCount(), 1) << "the item registered to the trust is listed";
    edit->findChild<QToolButton*>(QStringLiteral("delete-trust"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.isFinished(); }, 5000));
    // A deleted trust hands no id back to whoever opened the page.
    EXPECT_FALSE(result.result().isValid());
    EXPECT_EQ(awaitSnack(), QStringLiteral("Trust deleted"));
    // The row is still there and only marked. A flag that cannot be read counts as false here, so
    // it fails the check.
    EXPECT_TRUE(stored(id)->value(QStringLiteral("deleted")).boolean().value_or(false));
    auto* undo = snacks.findChild<QPushButton*>();
    ASSERT_NE(undo, nullptr);
    undo->click();
    // Here an unreadable flag counts as still deleted, so the wait ends only on a stored false.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !stored(id)->value(QStringLiteral("deleted")).boolean().value_or(true); }, 5000));
    EXPECT_EQ(await(state->trusts().itemCount(id)), 1);
}

TEST_F(TrustsScreenTest, aDirtyFormAsksBeforeItIsLeft)
{
    const QString id = saveTrust({{"name", "Kept Trust"}});
    auto* edit = openEdit(id, false);
    // A trustee's field and its remove button share a parent, and through it the button of this
    // row is found.
    EXPECT_FALSE(edit->findChild<QLineEdit*>(QStringLiteral("trustee-0"))->parentWidget()->findChild<QToolButton*>()->isVisibleTo(edit))
        << "no remove button while there is one row";
    type(field(edit, QStringLiteral("trust-name")), QStringLiteral("Changed"));
    // Declining comes first, as it leaves the page open with its text for the second pass;
    // confirming closes the page.
    for (const bool discard : {false, true}) {
        QTest::keyClick(field(edit, QStringLiteral("trust-name")), Qt::Key_Escape);
        QWidget* dialog = awaitPanel(QStringLiteral("question-dialog"));
        ASSERT_NE(dialog, nullptr);
        dialog->findChild<QPushButton*>(discard ? QStringLiteral("question-confirm") : QStringLiteral("question-decline"))->click();
        if (!discard) {
            // The next pass looks for a dialog of the same name, so this one must be gone before
            // Escape is pressed again.
            ASSERT_TRUE(awaitPanelGone(QStringLiteral("question-dialog")));
            EXPECT_EQ(navigator.currentPage(), edit);
            EXPECT_EQ(field(edit, QStringLiteral("trust-name"))->text(), QStringLiteral("Changed"));
        }
    }
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.isFinished(); }, 5000));
    // The discarded name was only in the field and has not reached the database.
    EXPECT_EQ(stored(id)->value(QStringLiteral("name")).toString(), QStringLiteral("Kept Trust"));
}

TEST_F(TrustsScreenTest, aFailedSaveKeepsWhatWasTypedAndEnablesSaveAgain)
{
    auto* edit = openEdit(std::nullopt, false);
    type(field(edit, QStringLiteral("trust-name")), QStringLiteral("Unlucky Trust"));
    // The table is dropped once the page has loaded, so that the save and not the load meets the
    // error. prepare only compiles the statement; step carries it out.
    await(state->db()->run([](data::Connection& connection) { connection.prepare(QStringLiteral("DROP TABLE trusts")).step(); }));
    auto* save = edit->findChild<QPushButton*>(QStringLiteral("save-trust"));
    save->click();
    EXPECT_EQ(awaitSnack(), QStringLiteral("Could not finish this action."));
    EXPECT_TRUE(save->isEnabled());
    EXPECT_EQ(field(edit, QStringLiteral("trust-name"))->text(), QStringLiteral("Unlucky Trust"));
    // A failed first save must not leave an id behind, or the page would pass for one of a stored
    // trust.
    EXPECT_FALSE(edit->trustId().has_value());
}

TEST_F(TrustsScreenTest, aSavedTrustShowsItsDocumentsAndStoresThemUnderTheTrust)
{
    auto* edit = openEdit(std::nullopt, false);
    EXPECT_EQ(edit->findChild<ui::DocumentsSection*>(QStringLiteral("documents-section")), nullptr)
        << "a new trust has nothing to attach to";
    type(field(edit, QStringLiteral("trust-name")), QStringLiteral("Smith Family Trust"));
    edit->findChild<QPushButton*>(QStringLiteral("save-trust"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return edit->trustId().has_value(); }, 5000));
    const QString id = *edit->trustId();
    ui::DocumentsSection* section = nullptr;
    // The section is absent before the first save, so the wait covers three steps: it exists, it
    // is shown and it has loaded.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        section = edit->findChild<ui::DocumentsSection*>(QStringLiteral("documents-section"));
        return section && section->isVisible() && section->isLoaded();
    }, 5000));

    TempDir files;
    QFile scan(files.path(QStringLiteral("trust.pdf")));
    ASSERT_TRUE(scan.open(QIODevice::WriteOnly));
    scan.write("%PDF-1.4 signed trust");
    // Closing writes the buffered bytes to the disk before the section is asked to add the file.
    scan.close();
    // Not awaited; the wait below asks the database until the document is there.
    runDetached(section->addDropped({QUrl::fromLocalFile(scan.fileName())}));
    data::DocumentList documents;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // Every poll makes a new query, as documents are stored under the kind of their owner and
        // its id.
        documents = await(state->documents()->getFor(QStringLiteral("trust"), id));
        return documents.size() == 1;
    }, 5000));
    // The page is left and opened anew, so that the document shown comes from what is stored and
    // not from the section that added it.
    navigator.pop();

    // Opened again, the trust's page lists the document.
    auto* again = openEdit(id, false);
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return again->findChild<QWidget*>(QStringLiteral("document-") + documents.at(0).id()) != nullptr;
    }, 5000));
}

TEST_F(TrustsScreenTest, anItemRowOpensTheItemsPageAndTheRowsAreReadAgainWhenItIsLeft)
{
    const QString trust = saveTrust({{"name", "Alpha Trust"}});
    const QString gun = saveItem(models::firearmKind(), {{"make", "Colt"}, {"model", "Python"}, {"registeredTo", "Trust"}, {"trustId", trust}});
    auto* edit = openEdit(trust, false);
    ui::RowsView* list = edit->itemsView();
    // The row must exist and the list be on the screen before the row's rectangle can serve for a
    // mouse click.
    ASSERT_TRUE(QTest::qWaitFor([&] { return itemRow(edit, gun).isValid() && onScreen(list); }, 5000));
    // An item that is not archived has no subtitle, so the "Archived" expected later is a real
    // change.
    EXPECT_EQ(itemRow(edit, gun).data(ui::TileDelegate::subtitleRole).toString(), QString());
    const QRect shown = list->visualRect(itemRow(edit, gun));
    // visualRect is in the coordinates of the viewport, so the click goes to the viewport and not
    // to the view.
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, shown.center());
    ui::ItemDetailScreen* item = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (item = qobject_cast<ui::ItemDetailScreen*>(navigator.currentPage())); }, 5000));
    EXPECT_EQ(item->itemId(), gun);
    EXPECT_EQ(item->kind().id(), models::firearmKind().id());
    // The item's page has finished reading before the record is changed behind it.
    ASSERT_TRUE(QTest::qWaitFor([&] { return item->isLoaded(); }, 5000));

    // Archived while its page was open: the trust's list says so once the page is left.
    saveItem(models::firearmKind(), {{"id", gun}, {"archived", true}});
    navigator.pop();
    ASSERT_EQ(navigator.currentPage(), edit);
    // The edit page was built before the change, so only reading the rows again on return can
    // bring the new subtitle.
    EXPECT_TRUE(QTest::qWaitFor([&] {
        return itemRow(edit, gun).data(ui::TileDelegate::subtitleRole).toString() == QStringLiteral("Archived");
    }, 5000));
}

// A trust's items are one list in the order of their titles, every row as high as the next
// whether or not it says "Archived", and the keyboard opens the current one.
TEST_F(TrustsScreenTest, theItemsOfATrustAreOneListOfRowsOfOneHeightThatTheKeyboardOpens)
{
    const QString trust = saveTrust({{"name", "Large Trust"}});
    QStringList ids;
    // Saved from 39 down to 0, each id put in front, so ids ends up in the order 00 to 39 while
    // the rows were stored the other way round. Even numbers are firearms and odd ones
    // suppressors, so a list in stored order or grouped by kind would not match. The models have
    // two digits because as text "02" sorts before "10", but "2" does not.
    for (int i = 39; i >= 0; --i)
        ids.prepend(saveItem(i % 2 ? models::suppressorKind() : models::firearmKind(),
                             {{"make", "Make"}, {"model", QStringLiteral("%1").arg(i, 2, 10, QChar('0'))}, {"registeredTo", "Trust"},
                              {"trustId", trust}, {"archived", i == 7}}));
    auto* edit = openEdit(trust, false);
    ui::RowsView* list = edit->itemsView();
    ASSERT_TRUE(QTest::qWaitFor([&] { return list->model()->rowCount() == 40; }, 5000));
    QStringList shown;
    // mid(11) cuts off "trust-item-", which is 11 characters long, and leaves the id.
    for (int row = 0; row < 40; ++row)
        shown << list->model()->index(row, 0).data(ui::TileDelegate::keyRole).toString().mid(11);
    EXPECT_EQ(shown, ids);
    EXPECT_EQ(itemRow(edit, ids[7]).data(ui::TileDelegate::subtitleRole).toString(), QStringLiteral("Archived"));
    // Row 7 has the "Archived" line and row 8 has none, so the two would differ if the height
    // followed the text.
    EXPECT_EQ(list->visualRect(itemRow(edit, ids[7])).height(), list->visualRect(itemRow(edit, ids[8])).height());

    list->setFocus();
    // Starting at row 0, Down leads to row 1. That is a suppressor, so the opened page must have
    // the right kind as well as the right id.
    list->setCurrentIndex(itemRow(edit, ids[0]));
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Return);
    ui::ItemDetailScreen* item = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (item = qobject_cast<ui::ItemDetailScreen*>(navigator.currentPage())); }, 5000));
    EXPECT_EQ(item->itemId(), ids[1]);
    EXPECT_EQ(item->kind().id(), models::suppressorKind().id());
}

} // namespace

namespace {

// The names of the focused widgets as Tab moves through the page, from the one in focus, until
// the keyboard reaches the notes; the date field's box counts as the date field.
QStringList tabOrderToNotes(TrustEditScreen* edit)
{
    const auto* date = edit->findChild<ui::DateTextField*>(QStringLiteral("trust-date"));
    QStringList order;
    // Twenty steps bound the walk in case Tab goes round without reaching the notes; the list then
    // ends in another name. It also stops when no widget has the focus.
    for (int step = 0; step < 20 && QApplication::focusWidget(); ++step) {
        QWidget* focused = QApplication::focusWidget();
        // The keyboard is in the line edit inside the date field, so the outer field's name is
        // noted in its place.
        order << (focused == date->lineEdit() ? date->objectName() : focused->objectName());
        if (focused->objectName() == QStringLiteral("trust-notes"))
            break;
        // Tab goes to the widget that has the focus now, and the next step asks anew where it
        // went.
        QTest::keyClick(focused, Qt::Key_Tab);
    }
    return order;
}

// "Add trust" opens the new trust with the keyboard in its name, and Tab meets the trustee
// names where they stand: after the date and before "Add a name" and the notes.
TEST_F(TrustsScreenTest, aNewTrustTakesTheKeyboardInItsNameAndTabMeetsTheTrusteesInPlace)
{
    auto* list = open<TrustsScreen>(*state);
    // Without an active window focusWidget gives null, and none of the focus checks below could
    // work.
    QApplication::setActiveWindow(&navigator);
    ASSERT_TRUE(QTest::qWaitForWindowActive(&navigator));
    auto* add = list->findChild<QPushButton*>(QStringLiteral("add-trust"));
    add->setFocus();
    QTest::keyClick(add, Qt::Key_Space);
    TrustEditScreen* edit = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (edit = qobject_cast<TrustEditScreen*>(navigator.currentPage())) && edit->isLoaded(); }, 5000));
    // Lets events still queued after loading run, so that the focus has settled before it is read.
    QApplication::processEvents();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // (Typing with the keyboard elsewhere, on the back arrow, would leave the page.)
    ASSERT_EQ(QApplication::focusWidget(), field(edit, QStringLiteral("trust-name")))
        << qPrintable(QApplication::focusWidget()->objectName());
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("Smith Family Trust"));
    EXPECT_EQ(field(edit, QStringLiteral("trust-name"))->text(), QStringLiteral("Smith Family Trust"));

    // Checks that the date comes first, then the trustees in the given order, then "Add a name",
    // with the notes at the end. Each trustee is compared with the one before, so with two of them
    // trustee-0 must follow the date and trustee-1 must follow trustee-0.
    const auto checkOrder = [](const QStringList& order, const QStringList& trustees) {
        const qsizetype date = order.indexOf(QStringLiteral("trust-date"));
        const qsizetype addName = order.indexOf(QStringLiteral("add-trustee"));
        // indexOf gives -1 for a name that Tab did not meet. Once the date is known to be there
        // the list is not empty, which last() below relies on.
        ASSERT_GE(date, 0) << qPrintable(order.join(u' '));
        ASSERT_GT(addName, date) << qPrintable(order.join(u' '));
        qsizetype previous = date;
        for (const QString& trustee : trustees) {
            const qsizetype at = order.indexOf(trustee);
            EXPECT_GT(at, previous) << qPrintable(trustee) << ": " << qPrintable(order.join(u' '));
            EXPECT_LT(at, addName) << qPrintable(trustee) << ": " << qPrintable(order.join(u' '));
            previous = at;
        }
        EXPECT_EQ(order.last(), QStringLiteral("trust-notes")) << qPrintable(order.join(u' '));
    };
    // The walk begins wherever the focus is, so it is put back on the name each time.
    field(edit, QStringLiteral("trust-name"))->setFocus();
    checkOrder(tabOrderToNotes(edit), {QStringLiteral("trustee-0")});

    edit->findChild<QPushButton*>(QStringLiteral("add-trustee"))->click();
    // Lets pending events run before the focus is expected in the new row.
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), field(edit, QStringLiteral("trustee-1")));
    field(edit, QStringLiteral("trust-name"))->setFocus();
    // Qt puts a new widget at the end of the tab order, so a row added now comes before "Add a
    // name" only if the page arranges it.
    checkOrder(tabOrderToNotes(edit), {QStringLiteral("trustee-0"), QStringLiteral("trustee-1")});
}

} // namespace

// Only the trust's items are read, the database choosing them: an item elsewhere whose stored
// date cannot be read keeps neither the trust's list of items nor its count on the list of
// trusts from showing.
TEST_F(TrustsScreenTest, theTrustsItemsAreReadAloneByTheDatabase)
{
    const QString trust = saveTrust({{"name", "Alpha Trust"}});
    saveItem(models::firearmKind(), {{"make", "Colt"}, {"model", "Python"}, {"registeredTo", "Trust"}, {"trustId", trust}});
    saveItem(models::suppressorKind(), {{"make", "SilencerCo"}, {"model", "Omega"}, {"registeredTo", "Trust"}, {"trustId", trust}});
    // Also registered to a trust, but under another id: trustId decides, not the word in
    // registeredTo.
    saveItem(models::firearmKind(), {{"make", "Other"}, {"model", "Trust"}, {"registeredTo", "Trust"}, {"trustId", "another"}});
    const QString damaged = saveItem(models::firearmKind(), {{"make", "Damaged"}, {"model", "Row"}});
    const QString damagedSuppressor = saveItem(models::suppressorKind(), {{"make", "Damaged"}, {"model", "Can"}});
    // The ids are captured by value, so the work does not depend on this function's variables
    // while it runs. Plain SQL puts in the text that is no date, past the repositories that saved
    // the items.
    QFuture<void> damaging = state->db()->run([damaged, damagedSuppressor](data::Connection& connection) {
        // One row is damaged in each table, because this trust has items of both kinds and either
        // read could trip over it.
        for (const auto& [table, id] : {std::pair{"firearms", damaged}, std::pair{"suppressors", damagedSuppressor}})
            connection.exec(QStringLiteral("UPDATE %1 SET purchase_date = 'not a date' WHERE id = '%2'").arg(table, id));
    });
    // The damage has to be stored before the page reads, or the test would pass without meeting
    // it.
    await(damaging);

    TrustEditScreen* edit = openEdit(trust, false);
    // Two of the five items remain: the one under another id and the two damaged ones are left
    // out.
    ASSERT_EQ(edit->itemsView()->model()->rowCount(), 2);
    // The title is make and model, and "Colt Python" sorts before "SilencerCo Omega".
    EXPECT_EQ(edit->itemsView()->model()->index(0, 0).data(Qt::DisplayRole).toString(), QStringLiteral("Colt Python"));
    // The count is asked for apart from the page's list, so it must get past the damaged rows by
    // itself.
    EXPECT_EQ(await(state->trusts().itemCount(trust)), 2);
}
