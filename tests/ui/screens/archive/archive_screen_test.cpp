/*
 * Drives the archive page over a database and checks each result in the page's model, in the
 * stored record, or in both. Items are saved and archived through the kind's repository and the
 * state's actions; the page shows them as rows whose key is "archived-" and the item's id, and the
 * helpers find rows by that key. Rows and buttons come and go asynchronously, so the tests wait
 * for them before they act. A restore runs from the row's button to the undo bar, whose time
 * passes only when a test advances the scheduler.
 */
#include "app/ui/screens/archive/archive_screen.h"

#include "app/data/transaction.h"
#include "app/models/item_kind.h"
#include "app/security/pin_service.h"
#include "app/ui/format.h"
#include "app/ui/kit/kind_icon.h"
#include "app/ui/screens/archive/archive_rows_model.h"
#include "app/ui/screens/items/item_detail_screen.h"
#include "app/ui/widgets/rows_view.h"
#include "app/ui/widgets/tile_delegate.h"
#include "ui/screens/secondary_screen_fixture.h"

#include <QApplication>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <functional>

using ui::ArchiveScreen;
using ui::TileDelegate;

namespace {

class ArchiveScreenTest : public SecondaryScreenFixture {
protected:
    // A record without an "id" becomes a new item, whose id is returned. With the "id" of a saved
    // item it changes that item, and the fields left out keep their values; the tests below use
    // this to edit an item while the page is open.
    QString saveItem(const models::TableItemKind& kind, data::Record record)
    {
        return await(kind.repo(*state->db()).save(std::move(record)));
    }
    void archive(const models::TableItemKind& kind, const QString& id, std::optional<QString> reason)
    {
        await(state->actions().archive(kind, {id}, std::move(reason)));
    }
    // Reads the record afresh from the database, so it shows what was written and not what the
    // page believes. The id must be that of a saved item, since the result is dereferenced.
    data::Record stored(const models::TableItemKind& kind, const QString& id)
    {
        return *await(kind.repo(*state->db()).getOne(id));
    }
    // The row of the archived item once it shows; invalid when none came.
    static QModelIndex row(ArchiveScreen* screen, const QString& id)
    {
        QModelIndex found;
        (void)QTest::qWaitFor([&] { return (found = shownRow(screen, id)).isValid(); }, 5000);
        return found;
    }
    // Looks once and does not wait; row and gone poll it until the item has come or left. Headings
    // are walked over as well, but their keys do not match.
    static QModelIndex shownRow(ArchiveScreen* screen, const QString& id)
    {
        const ui::ArchiveRowsModel* model = screen->model();
        for (int i = 0; i < model->rowCount(); ++i)
            if (model->index(i).data(TileDelegate::keyRole).toString() == QStringLiteral("archived-") + id)
                return model->index(i);
        return {};
    }
    static bool gone(ArchiveScreen* screen, const QString& id)
    {
        return QTest::qWaitFor([&] { return !shownRow(screen, id).isValid(); }, 5000);
    }
    QString archivedTitleOf(const QString& id) { return ui::archivedTitle(models::firearmKind(), stored(models::firearmKind(), id)); }
    // The shown "Restore" of the item, once the row shows it.
    static QPushButton* restoreButton(ArchiveScreen* screen, const QString& id)
    {
        QPushButton* found = nullptr;
        (void)QTest::qWaitFor([&] {
            // Cleared in each round, so a button that was seen earlier and has since been hidden
            // or deleted is not returned.
            found = nullptr;
            for (auto* button : screen->findChildren<QPushButton*>(QStringLiteral("restore-") + id))
                if (button->isVisibleTo(screen))
                    found = button;
            return found != nullptr;
        }, 5000);
        return found;
    }
    // The archived items, written in one transaction, as an import writes them.
    QStringList archiveMany(const models::TableItemKind& kind, int count)
    {
        // The job gets pointers and the count by value. What they point to stays alive because the
        // await below holds this function until the job has ended.
        data::AppDatabase* database = state->db().get();
        const models::TableItemKind* written = &kind;
        QFuture<QStringList> writing = state->db()->run([database, written, count](data::Connection& connection) {
            data::Transaction transaction(connection);
            const data::SyncRepository repo = written->repo(*database);
            QStringList made;
            // The models are padded to three digits, "000" to "199" for 200 items, so each title
            // is distinct. The archived flag is written with the item, without a call of the
            // archive action for each.
            for (int i = 0; i < count; ++i)
                made << repo.saveOn(connection, data::Record{{"make", "Make"}, {"model", QStringLiteral("%1").arg(i, 3, 10, QChar('0'))},
                                                             {"archived", true}, {"dispositionReason", "Sold"}});
            transaction.commit();
            return made;
        });
        return await(writing);
    }
};

TEST_F(ArchiveScreenTest, withNothingArchivedOnlyTheNoteAndTheEmptyTextShow)
{
    // One item that is not archived, so that an empty page shows more than an empty database
    // would.
    saveItem(models::firearmKind(), {{"make", "Colt"}, {"model", "Python"}});
    auto* screen = open<ArchiveScreen>(*state);
    auto* empty = screen->findChild<QLabel*>(QStringLiteral("archive-empty"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return empty->isVisibleTo(screen); }, 5000));
    EXPECT_EQ(screen->model()->rowCount(), 0);
}

TEST_F(ArchiveScreenTest, rowsShowTheReasonDateAndBuyerAndAWarningForLostOrStolen)
{
    // The blanks around the buyer's name matter: the line expected below has "to Police report 12"
    // without them.
    const QString stolen = saveItem(models::firearmKind(), {{"make", "Colt"}, {"model", "Python"}, {"disposedToName", " Police report 12 "}});
    const QString plain = saveItem(models::bowKind(), {{"make", "Hoyt"}, {"model", "Carbon"}});
    archive(models::firearmKind(), stolen, QStringLiteral("Stolen"));
    // Archived without a reason, the row has no warning and its line starts with the word
    // "Archived".
    archive(models::bowKind(), plain, std::nullopt);
    auto* screen = open<ArchiveScreen>(*state);
    const struct {
        QString id;
        const models::TableItemKind* kind;
        QString warning;
    } cases[] = {{stolen, &models::firearmKind(), QStringLiteral("Stolen")}, {plain, &models::bowKind(), QString()}};
    // The two items are of different kinds, so the row's symbol and the repository the record is
    // read from both change with the case.
    for (const auto& c : cases) {
        const QModelIndex shown = row(screen, c.id);
        ASSERT_TRUE(shown.isValid());
        const data::Record record = stored(*c.kind, c.id);
        EXPECT_EQ(shown.data(TileDelegate::subtitleRole).toString(), ArchiveScreen::detailLine(record));
        EXPECT_EQ(shown.data(TileDelegate::warningRole).toString(), c.warning);
        EXPECT_EQ(shown.data(TileDelegate::iconRole).toInt(), int(ui::kindIcon(c.kind->id()))) << "the kind's symbol";
    }
    // The loop compared the row with detailLine, the page's own function. Here the line is put
    // together by hand, so a mistake inside detailLine shows as well.
    const QString date = formatDate(*ui::dateFromJson(stored(models::firearmKind(), stolen).value(QStringLiteral("disposedDate"))));
    EXPECT_EQ(row(screen, stolen).data(TileDelegate::subtitleRole).toString(),
              QStringLiteral("Stolen • ") + date + QStringLiteral(" • to Police report 12"));
    EXPECT_TRUE(row(screen, plain).data(TileDelegate::subtitleRole).toString().startsWith(QStringLiteral("Archived • ")));
    // Each kind under its heading, in the kinds' order.
    QStringList shown;
    // Headings are rows too: two kinds with one item each make four rows, and the joined text
    // checks their order, their counts and the titles at once.
    for (int i = 0; i < screen->model()->rowCount(); ++i)
        shown << screen->model()->index(i).data().toString();
    EXPECT_EQ(shown.join(QStringLiteral(", ")).toStdString(), "Firearms (1), Colt Python, Archery (1), Hoyt Carbon");
}

TEST_F(ArchiveScreenTest, restoreThenUndoKeepsTheArchiveDateAndTheBarLastsTenSeconds)
{
    const QString id = saveItem(models::firearmKind(), {{"make", "Colt"}, {"model", "Python"}});
    archive(models::firearmKind(), id, QStringLiteral("Sold"));
    const data::Record before = stored(models::firearmKind(), id);
    scheduler->advance(std::chrono::hours(24)); // a later restore must not move the archive date
    auto* screen = open<ArchiveScreen>(*state);
    ASSERT_TRUE(row(screen, id).isValid());
    restoreButton(screen, id)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->undoPending(); }, 5000));
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("archive-undo-text"))->text(),
              QStringLiteral("Colt Python is back in your collection"));
    EXPECT_TRUE(gone(screen, id));
    // The fallback is the wrong answer on purpose: if the flag is missing or is no boolean, the
    // check fails. Where the flag must be true, the fallback is false for the same reason.
    EXPECT_FALSE(stored(models::firearmKind(), id).value(QStringLiteral("archived")).boolean().value_or(true));
    // A restore clears the flag but leaves the reason in the record.
    EXPECT_EQ(stored(models::firearmKind(), id).value(QStringLiteral("dispositionReason")).toString(), QStringLiteral("Sold"));
    screen->findChild<QPushButton*>(QStringLiteral("archive-undo"))->click();
    EXPECT_FALSE(screen->undoPending());
    ASSERT_TRUE(row(screen, id).isValid());
    const data::Record after = stored(models::firearmKind(), id);
    EXPECT_TRUE(after.value(QStringLiteral("archived")).boolean().value_or(false));
    EXPECT_EQ(after.value(QStringLiteral("archivedAt")), before.value(QStringLiteral("archivedAt")));

    // Without undo the bar goes after ten seconds and the restore stands.
    restoreButton(screen, id)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->undoPending(); }, 5000));
    // Time moves only by these calls, so the limit is tested to the millisecond: after 9999 ms the
    // bar is still up, and one more, 10000 in all, takes it away.
    scheduler->advance(std::chrono::milliseconds(9999));
    EXPECT_TRUE(screen->undoPending());
    scheduler->advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(screen->undoPending());
    EXPECT_TRUE(gone(screen, id));
}

// The restore's undo bar keeps its seconds while the lock screen covers it, and its undo puts
// back the archive and leaves a note saved on the item meanwhile.
TEST_F(ArchiveScreenTest, theRestoresUndoOutlastsTheLockAndLeavesAnEditMadeMeanwhile)
{
    using std::chrono::milliseconds;
    // The PIN must be set before the lock below, as the test gets back in with it.
    await(state->setInitialPin(QStringLiteral("2468")));
    const QString id = saveItem(models::firearmKind(), {{"make", "Colt"}, {"model", "Python"}});
    archive(models::firearmKind(), id, QStringLiteral("Sold"));
    auto* screen = open<ArchiveScreen>(*state);
    ASSERT_TRUE(row(screen, id).isValid());
    restoreButton(screen, id)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->undoPending(); }, 5000));
    // An edit saved between the restore and its undo. An undo that wrote back the whole record as
    // it was before the restore would lose this note.
    saveItem(models::firearmKind(), {{"id", id}, {"notes", "Sent to the smith"}});
    // This leaves 1000 ms of the undo window. The hour under the lock must not count; after the
    // unlock 999 ms more pass, so the bar must still be there with 1 ms to go.
    scheduler->advance(ArchiveScreen::undoWindow - milliseconds(1000));
    state->lock();
    scheduler->advance(std::chrono::hours(1));
    ASSERT_EQ(await(state->unlockWithPin(QStringLiteral("2468"))).check, security::PinCheck::ok);
    scheduler->advance(milliseconds(999));
    ASSERT_TRUE(screen->undoPending());
    screen->findChild<QPushButton*>(QStringLiteral("archive-undo"))->click();
    // The undo is written asynchronously, so the stored flag is polled until it is set again; only
    // then is the note worth checking.
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return stored(models::firearmKind(), id).value(QStringLiteral("archived")).boolean().value_or(false); }, 5000));
    EXPECT_EQ(stored(models::firearmKind(), id).value(QStringLiteral("notes")).toString(), QStringLiteral("Sent to the smith"));
}

TEST_F(ArchiveScreenTest, aFailedRestoreSaysSoAndTheItemStaysArchived)
{
    const QString id = saveItem(models::firearmKind(), {{"make", "Colt"}, {"model", "Python"}});
    archive(models::firearmKind(), id, std::nullopt);
    auto* screen = open<ArchiveScreen>(*state);
    ASSERT_TRUE(row(screen, id).isValid());
    // The trigger aborts an UPDATE on firearms, so the restore is refused by the database itself.
    // It is created after the item was archived and its row shown, since archiving has to change
    // the same table.
    await(state->db()->run([](data::Connection& connection) {
        connection.prepare(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON firearms BEGIN SELECT RAISE(ABORT, 'refused'); END"))
            .step();
    }));
    restoreButton(screen, id)->click();
    EXPECT_EQ(awaitSnack(), QStringLiteral("Could not finish this action."));
    EXPECT_FALSE(screen->undoPending());
    EXPECT_TRUE(stored(models::firearmKind(), id).value(QStringLiteral("archived")).boolean().value_or(false));
    EXPECT_TRUE(row(screen, id).isValid());
}

TEST_F(ArchiveScreenTest, aRowOpensTheArchivedItemsPageFromTheMouseAndTheKeyboard)
{
    const QString bow = saveItem(models::bowKind(), {{"make", "Hoyt"}, {"model", "Carbon"}});
    archive(models::bowKind(), bow, QStringLiteral("Sold"));
    auto* screen = open<ArchiveScreen>(*state);
    ASSERT_TRUE(row(screen, bow).isValid());
    ui::RowsView* list = screen->listView();
    // Each way looks the row up again when it runs, because a model index is not meant to be kept
    // while the page reloads its rows.
    const std::function<void()> taps[] = {[&] {
        const QRect shown = list->visualRect(row(screen, bow));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, QPoint(shown.left() + 80, shown.center().y()));
    }, [&] {
        list->setFocus();
        list->setCurrentIndex(row(screen, bow));
        QTest::keyClick(list, Qt::Key_Return);
    }};
    for (const auto& tap : taps) {
        tap();
        ui::ItemDetailScreen* item = nullptr;
        // The assignment inside the condition keeps the page that was found, and the cast gives
        // null as long as another page is on top.
        ASSERT_TRUE(QTest::qWaitFor([&] { return (item = qobject_cast<ui::ItemDetailScreen*>(navigator.currentPage())); }, 5000));
        EXPECT_EQ(item->kind().id(), models::bowKind().id());
        EXPECT_EQ(item->itemId(), bow);
        ASSERT_TRUE(QTest::qWaitFor([&] { return item->isLoaded(); }, 5000));
        EXPECT_TRUE(item->findChild<QWidget*>(QStringLiteral("archive-banner"))) << "the page shows the item as archived";
        // Back to the archive page, so that the keyboard's way starts from the same place as the
        // mouse's.
        navigator.pop();
        ASSERT_EQ(navigator.currentPage(), screen);
    }
    EXPECT_TRUE(stored(models::bowKind(), bow).value(QStringLiteral("archived")).boolean().value_or(false))
        << "opening the page changes nothing";
}

// Tab from the list reaches the current row's "Restore", which the keyboard presses; Shift+Tab
// goes back to the list, and Down and Tab reach the next row's.
TEST_F(ArchiveScreenTest, restoreWorksFromTheKeyboard)
{
    const QString first = saveItem(models::firearmKind(), {{"make", "Colt"}, {"model", "Python"}});
    const QString second = saveItem(models::firearmKind(), {{"make", "Smith"}, {"model", "686"}});
    archive(models::firearmKind(), first, QStringLiteral("Sold"));
    archive(models::firearmKind(), second, QStringLiteral("Sold"));
    auto* screen = open<ArchiveScreen>(*state);
    // Qt reports a focus widget only while one of the program's windows is active, and the checks
    // below rest on it.
    QApplication::setActiveWindow(&navigator);
    ui::RowsView* list = screen->listView();
    ASSERT_TRUE(restoreButton(screen, first) && restoreButton(screen, second));
    // Row 0 is the heading.
    const QString top = screen->model()->index(1).data(TileDelegate::keyRole).toString().mid(9);
    // "archived-" has nine characters, so mid(9) leaves the id. The ids are read from the model
    // because its order, not the order of saving here, decides which item is on top.
    const QString bottom = screen->model()->index(2).data(TileDelegate::keyRole).toString().mid(9);
    list->setFocus();
    list->setCurrentIndex(row(screen, bottom));
    QTest::keyClick(list, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), restoreButton(screen, bottom));
    // On past the list, and back by the same way.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    // Tab from the last row's button must leave the list altogether, landing neither on the view
    // nor on a widget inside it.
    EXPECT_FALSE(list->isAncestorOf(QApplication::focusWidget()) || QApplication::focusWidget() == list);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), restoreButton(screen, bottom));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab);
    ASSERT_EQ(QApplication::focusWidget(), list);
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(list->currentIndex(), row(screen, top));
    QTest::keyClick(list, Qt::Key_Up);
    EXPECT_EQ(list->currentIndex(), row(screen, top)) << "the heading is stepped over";
    // With the top row current, Tab must reach that row's button and not the one used before, so
    // the target follows the current row.
    QTest::keyClick(list, Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), restoreButton(screen, top));
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->undoPending(); }, 5000));
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("archive-undo-text"))->text(),
              archivedTitleOf(top) + QStringLiteral(" is back in your collection"));
    EXPECT_TRUE(gone(screen, top));
    EXPECT_TRUE(row(screen, bottom).isValid());
}

// A write while the page is open changes only the rows it touched: a write elsewhere in the
// table announces nothing, a change to one archived item that item's row, a restore that row and
// its heading; and however many items are archived, buttons are made for the rows in sight only.
TEST_F(ArchiveScreenTest, aWriteChangesOnlyTheRowsItTouchedAndOnlyRowsInSightHaveButtons)
{
    const QStringList ids = archiveMany(models::firearmKind(), 200);
    ASSERT_EQ(ids.size(), 200);
    // In the same table but not archived: a write to it reaches the table the page reads without
    // concerning a row it shows.
    const QString kept = saveItem(models::firearmKind(), {{"make", "Ruger"}, {"model", "10/22"}});
    auto* screen = open<ArchiveScreen>(*state);
    // 200 archived items and one heading; the item still in the collection adds no row.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->model()->rowCount() == 201; }, 5000));
    // Waiting for the first row's button makes sure the view has made its row widgets before they
    // are counted.
    ASSERT_TRUE(restoreButton(screen, screen->model()->index(1).data(TileDelegate::keyRole).toString().mid(9)));
    EXPECT_LT(screen->listView()->rowWidgetsMade(), 20) << "buttons on the rows in sight only";

    QStringList announced;
    // Context of the connections below. It is declared after announced and so destroyed first,
    // which ends the connections before the list they write to is gone.
    QObject listening;
    ui::ArchiveRowsModel* model = screen->model();
    QObject::connect(model, &QAbstractItemModel::dataChanged, &listening, [&](const QModelIndex& first, const QModelIndex& last) {
        announced << QStringLiteral("changed %1-%2").arg(first.row()).arg(last.row());
    });
    QObject::connect(model, &QAbstractItemModel::rowsRemoved, &listening,
                     [&](const QModelIndex&, int first, int last) { announced << QStringLiteral("removed %1-%2").arg(first).arg(last); });
    QObject::connect(model, &QAbstractItemModel::rowsInserted, &listening,
                     [&](const QModelIndex&, int first, int last) { announced << QStringLiteral("inserted %1-%2").arg(first).arg(last); });
    QObject::connect(model, &QAbstractItemModel::rowsMoved, &listening, [&] { announced << QStringLiteral("moved"); });
    QObject::connect(model, &QAbstractItemModel::modelReset, &listening, [&] { announced << QStringLiteral("reset"); });
    // Waits for work that is still on its way to the model. A write can lead to a read and then to
    // a change of rows, so one pass might be too few; each round lets an empty database job finish
    // and then delivers the waiting events.
    const auto settle = [&] {
        for (int round = 0; round < 5; ++round) {
            await(state->db()->run([](data::Connection&) {}));
            QCoreApplication::processEvents();
        }
    };
    // Signals that still belong to the first load are let through and dropped, or they would be
    // taken for the effect of the writes below.
    settle();
    announced.clear();

    saveItem(models::firearmKind(), {{"id", kept}, {"notes", "At the range"}});
    settle();
    EXPECT_EQ(announced, QStringList()) << "a write to an item in the collection";

    // The archived items come newest first: the last row's, saved, goes to the top.
    const QString last = screen->model()->index(200).data(TileDelegate::keyRole).toString().mid(9);
    saveItem(models::firearmKind(), {{"id", last}, {"disposedToName", "Joe"}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return !announced.isEmpty(); }, 5000));
    settle();
    // The saved item goes from row 200 to row 1, just under the heading. The move is announced
    // first, so the change that follows names the new row.
    EXPECT_EQ(announced, QStringList({"moved", "changed 1-1"})) << "the item saved is now the newest";
    announced.clear();

    // Noted before the restore, since afterwards the item has no row. It is asked of the model
    // because the save above has shifted the rows.
    const int place = screen->model()->rowOfItem(models::firearmKind(), ids[100]);
    await(state->actions().restore(models::firearmKind(), {ids[100]}));
    ASSERT_TRUE(gone(screen, ids[100]));
    settle();
    // The removal is announced before the heading, row 0, whose count falls from 200 to 199. No
    // other row may be announced.
    EXPECT_EQ(announced, QStringList({QStringLiteral("removed %1-%1").arg(place), "changed 0-0"}));
    EXPECT_EQ(screen->model()->index(0).data().toString(), QStringLiteral("Firearms (199)"));
}

} // namespace
