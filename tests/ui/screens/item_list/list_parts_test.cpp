// The item list's parts on their own, without the screen: the selection, the bulk actions with
// their undo window, and the quantity panel.
#include "app/data/repository.h"
#include "app/data/statement.h"
#include "app/models/list_rows.h"
#include "app/security/pin_service.h"
#include "app/ui/screens/item_list/item_list_rows.h"
#include "app/ui/screens/item_list/list_bulk_actions.h"
#include "app/ui/screens/item_list/list_bulk_bar.h"
#include "app/ui/screens/item_list/list_bulk_progress.h"
#include "app/ui/screens/item_list/list_quantity_panel.h"
#include "app/ui/screens/item_list/list_selection.h"
#include "ui/screens/items/item_form_fixture.h"

#include <QSignalSpy>
#include <QVBoxLayout>

#include <functional>
#include <future>

namespace {

using data::Record;
using ui::ListSelection;
using Pending = ListSelection::Pending;

TEST(ListSelection, picksInOrderAndDropsThePendingActionOnlyWhenEmptied)
{
    const struct {
        const char* name;
        std::function<void(ListSelection&)> steps;
        QStringList ids;
        Pending pending;
    } cases[] = {
        {"toggle picks in order", [](ListSelection& s) { s.toggle("b"); s.toggle("a"); }, {"b", "a"}, Pending::none},
        {"toggle unpicks; the action stays while some are picked",
         [](ListSelection& s) { s.toggle("a"); s.toggle("b"); s.setPending(Pending::archive); s.toggle("a"); },
         {"b"}, Pending::archive},
        {"unpicking the last drops the action",
         [](ListSelection& s) { s.toggle("a"); s.setPending(Pending::remove); s.toggle("a"); }, {}, Pending::none},
        {"toggleAll adds the missing after the others",
         [](ListSelection& s) { s.toggle("x"); s.toggle("b"); s.toggleAll({"a", "b", "c"}); }, {"x", "b", "a", "c"},
         Pending::none},
        {"toggleAll removes them all when all are picked",
         [](ListSelection& s) { s.toggle("x"); s.toggleAll({"a", "b"}); s.setPending(Pending::remove); s.toggleAll({"a", "b"}); },
         {"x"}, Pending::remove},
        {"toggleAll emptying drops the action",
         [](ListSelection& s) { s.toggleAll({"a"}); s.setPending(Pending::remove); s.toggleAll({"a"}); }, {}, Pending::none},
        {"vanished ids go, the action stays",
         [](ListSelection& s) {
             s.toggleAll({"a", "b"});
             s.setPending(Pending::archive);
             s.keepOnly([](const QString& id) { return id == "b"; });
         },
         {"b"}, Pending::archive},
        {"clear", [](ListSelection& s) { s.toggle("a"); s.setPending(Pending::setType); s.clear(); }, {}, Pending::none},
    };
    for (const auto& c : cases) {
        ListSelection selection;
        QSignalSpy changes(&selection, &ListSelection::changed);
        c.steps(selection);
        EXPECT_EQ(selection.ids(), c.ids) << c.name;
        EXPECT_EQ(selection.pending(), c.pending) << c.name;
        EXPECT_GT(changes.count(), 0) << c.name;
    }
}

TEST(ListSelection, theArchiveReasonOutlivesCancelButTheTypeStartsAfreshAndClearEmptiesBoth)
{
    ListSelection selection;
    selection.toggle("a");
    selection.setPending(Pending::archive);
    selection.setPendingReason(QStringLiteral("Sold"));
    selection.setPending(Pending::none);
    selection.setPending(Pending::archive);
    EXPECT_EQ(selection.pendingReason(), QStringLiteral("Sold"));

    selection.setPending(Pending::setType);
    selection.setPendingType(std::nullopt);
    EXPECT_TRUE(selection.typeChosen());
    selection.setPending(Pending::setType);
    EXPECT_FALSE(selection.typeChosen());
    selection.setPendingType(QStringLiteral("Rifle"));

    selection.clear();
    EXPECT_FALSE(selection.pendingReason());
    EXPECT_FALSE(selection.pendingType());
    EXPECT_FALSE(selection.typeChosen());
    EXPECT_FALSE(selection.containsAll({}));
}

class ListPartsTest : public ItemFormFixture {
protected:
    // Firearms last cleaned at the time given; their ids in order.
    QStringList firearmsCleanedAt(int count, qint64 lastCleaned)
    {
        QStringList ids;
        for (int i = 0; i < count; ++i)
            ids << put(models::firearmKind(), Record{{"make", "Colt"}, {"model", QString::number(i)}, {"lastCleanedDate", lastCleaned}});
        return ids;
    }
};

// Holds the database worker from the job it posts until released: jobs posted meanwhile wait.
class WorkerGate {
public:
    explicit WorkerGate(data::AppDatabase& db)
    {
        std::shared_future<void> opened = open_.get_future().share();
        held_ = db.run([opened](data::Connection&) { opened.wait(); });
    }
    ~WorkerGate() { release(); }
    WorkerGate(const WorkerGate&) = delete;
    WorkerGate& operator=(const WorkerGate&) = delete;

    void release()
    {
        if (!std::exchange(released_, true))
            open_.set_value();
    }

private:
    std::promise<void> open_;
    bool released_ = false;
    QFuture<void> held_;
};

// The bulk actions need only the collection, a selection and a widget to speak on.
TEST_F(ListPartsTest, bulkActionsRunOnThePickedItemsOneAtATimeAndUndoPutsThemBack)
{
    const QString a = put(models::firearmKind(), Record{{"make", "Colt"}, {"model", "Python"}, {"firearmType", "Pistol"}});
    const QString b = put(models::firearmKind(), Record{{"make", "Ruger"}, {"model", "LCP"}, {"firearmType", "Pistol"}});
    QWidget host;
    ListSelection selection;
    ui::BulkActions actions(*state, models::firearmKind(), selection, &host);
    selection.toggleAll({a, b});
    selection.setPending(Pending::setType);

    // No type picked yet: nothing runs.
    await(actions.setTypePicked());
    EXPECT_EQ(actions.undoState(), nullptr);
    EXPECT_EQ(selection.ids().size(), 2);

    selection.setPendingType(QStringLiteral("Rifle"));
    QCoro::Task<> setting = actions.setTypePicked();
    EXPECT_TRUE(actions.isBusy());
    // A second action while the first runs does nothing.
    await(actions.deletePicked());
    await(std::move(setting));
    EXPECT_FALSE(actions.isBusy());
    ASSERT_NE(actions.undoState(), nullptr);
    EXPECT_EQ(actions.undoState()->message, QStringLiteral("2 firearms set to Rifle"));
    EXPECT_TRUE(selection.isEmpty());
    EXPECT_EQ(selection.pending(), Pending::none);
    for (const Record& item : all(models::firearmKind())) {
        EXPECT_EQ(item.value(QStringLiteral("firearmType")), data::Value(QStringLiteral("Rifle")));
        EXPECT_FALSE(item.value(QStringLiteral("deleted")).boolean().value_or(false));
    }

    // The undo is busy as an action is: one started meanwhile does nothing.
    QCoro::Task<> undoing = actions.undoLast();
    EXPECT_TRUE(actions.isBusy());
    selection.toggle(a);
    await(actions.deletePicked());
    await(std::move(undoing));
    EXPECT_FALSE(actions.isBusy());
    EXPECT_EQ(actions.undoState(), nullptr);
    for (const Record& item : all(models::firearmKind())) {
        EXPECT_EQ(item.value(QStringLiteral("firearmType")), data::Value(QStringLiteral("Pistol")));
        EXPECT_FALSE(item.value(QStringLiteral("deleted")).boolean().value_or(false));
    }
}

// Marking cleaned goes item by item; its progress shows once it has run a moment, and Cancel stops
// it before the next item. The items done stay done and their undo window opens for them alone;
// undo takes them back and leaves the others as they were.
TEST_F(ListPartsTest, aCleanCancelledMidwayKeepsTheItemsDoneAndItsUndoTakesThemBack)
{
    const qint64 before = 1'600'000'000'000;
    {
        QStringList ids;
        for (int i = 0; i < 4; ++i)
            ids << put(models::firearmKind(), Record{{"make", "Colt"}, {"model", QString::number(i)}, {"lastCleanedDate", before}});
        const auto dates = [&] {
            QList<bool> cleaned;
            for (const QString& id : ids)
                cleaned << (await(models::firearmKind().repo(db()).getOne(id))->value("lastCleanedDate") != data::Value(before));
            return cleaned;
        };
        ListSelection selection;
        ui::BulkActions actions(*state, models::firearmKind(), selection, firstPage);
        actions.setStepJobs({std::chrono::milliseconds(60'000), 1});
        selection.toggleAll(ids);

        // The first item's job waits behind the first gate, the second item's behind the second.
        auto first = std::make_unique<WorkerGate>(db());
        QCoro::Task<> cleaning = actions.cleanPicked();
        WorkerGate second(db());
        EXPECT_TRUE(actions.isBusy());
        EXPECT_EQ(window->findChild<QWidget*>(QStringLiteral("bulk-progress")), nullptr);
        scheduler->advance(ui::BulkProgress::showAfter);
        first->release();
        QLabel* count = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            count = window->findChild<QLabel*>(QStringLiteral("bulk-progress-count"));
            return count && count->text() == QStringLiteral("1 of 4 firearms");
        }, 5000));
        window->findChild<QPushButton*>(QStringLiteral("bulk-progress-cancel"))->click();
        second.release();
        await(std::move(cleaning));

        EXPECT_FALSE(actions.isBusy());
        EXPECT_TRUE(QTest::qWaitFor([&] { return !window->findChild<QWidget*>(QStringLiteral("bulk-progress")); }, 5000));
        EXPECT_EQ(dates(), (QList<bool>{true, false, false, false}));
        ASSERT_NE(actions.undoState(), nullptr);
        EXPECT_EQ(actions.undoState()->message, QStringLiteral("1 firearm marked cleaned today"));
        EXPECT_TRUE(selection.isEmpty());

        await(actions.undoLast());
        EXPECT_EQ(dates(), (QList<bool>{false, false, false, false}));
    }
}

// Cancelled (by Cancel or Escape) before its first item, the clean has done nothing: no undo
// window, and the items stay picked with nothing written.
TEST_F(ListPartsTest, aCleanCancelledBeforeItsFirstItemKeepsTheSelection)
{
    for (const bool escape : {false, true}) {
        SCOPED_TRACE(escape ? "Escape" : "Cancel");
        const QString a = put(models::firearmKind(), Record{{"make", "Colt"}, {"model", "One"}});
        ListSelection selection;
        ui::BulkActions actions(*state, models::firearmKind(), selection, firstPage);
        selection.toggle(a);
        auto gate = std::make_unique<WorkerGate>(db());
        QCoro::Task<> cleaning = actions.cleanPicked();
        scheduler->advance(ui::BulkProgress::showAfter);
        QWidget* dialog = window->findChild<QWidget*>(QStringLiteral("bulk-progress"));
        ASSERT_NE(dialog, nullptr);
        if (escape) {
            QTest::keyClick(dialog, Qt::Key_Escape);
            ASSERT_TRUE(QTest::qWaitFor([&] { return !window->findChild<QWidget*>(QStringLiteral("bulk-progress")); }, 5000));
        } else {
            window->findChild<QPushButton*>(QStringLiteral("bulk-progress-cancel"))->click();
        }
        gate->release();
        await(std::move(cleaning));
        EXPECT_EQ(actions.undoState(), nullptr);
        EXPECT_EQ(selection.ids(), QStringList{a});
        EXPECT_TRUE(await(models::firearmKind().repo(db()).getOne(a))->value("lastCleanedDate").isNull());
    }
}

TEST_F(ListPartsTest, theUndoWindowClosesAfterItsTimeUnlessANewerOneOpened)
{
    QWidget host;
    ListSelection selection;
    ui::BulkActions actions(*state, models::firearmKind(), selection, &host);
    const auto saying = [](const QString& message) {
        ui::BulkActions::UndoState undo;
        undo.message = message;
        return undo;
    };
    actions.offerUndo(saying(QStringLiteral("first")));
    scheduler->advance(ui::BulkActions::undoWindow - std::chrono::milliseconds(1));
    actions.offerUndo(saying(QStringLiteral("second")));
    scheduler->advance(std::chrono::milliseconds(1));
    ASSERT_NE(actions.undoState(), nullptr);
    EXPECT_EQ(actions.undoState()->message, QStringLiteral("second"));
    scheduler->advance(ui::BulkActions::undoWindow);
    EXPECT_TRUE(QTest::qWaitFor([&] { return actions.undoState() == nullptr; }, 5000));
}

// The firearms' last-cleaned dates, each either as it was before (false) or marked (true), and the
// cleaning log entries not deleted.
class CleaningLook {
public:
    CleaningLook(data::AppDatabase& db, QStringList ids, qint64 before) : db_(db), ids_(std::move(ids)), before_(before) {}

    QList<bool> marked() const
    {
        QList<bool> marks;
        for (const QString& id : ids_)
            marks << (await(models::firearmKind().repo(db_).getOne(id))->value("lastCleanedDate") != data::Value(before_));
        return marks;
    }
    qint64 liveLogs() const
    {
        return await(db_.run([](data::Connection& connection) {
            data::Statement count = connection.prepare(QStringLiteral("SELECT COUNT(*) FROM cleaning_logs WHERE deleted = 0"));
            count.step();
            return count.int64(0);
        }));
    }

private:
    data::AppDatabase& db_;
    QStringList ids_;
    qint64 before_;
};

// Makes every change of the row with that id in the table fail, as a full disk would.
void failChangesOf(data::AppDatabase& db, const QString& table, const QString& id)
{
    await(db.run([table, id](data::Connection& connection) {
        connection.exec(QStringLiteral("CREATE TRIGGER fail_one BEFORE UPDATE ON %1 WHEN OLD.id = '%2' "
                                       "BEGIN SELECT RAISE(ABORT, 'disk I/O error'); END;")
                            .arg(table, id));
    }));
}

void dropFailure(data::AppDatabase& db)
{
    await(db.run([](data::Connection& connection) { connection.exec(QStringLiteral("DROP TRIGGER fail_one")); }));
}

// A clean that fails part-way (a full disk) says so and offers the undo of the items it marked;
// tried again on the same items, it marks only those not yet marked (each item logged once), and
// its window counts and takes back only those: the first run's window is closed, its marks stay.
TEST_F(ListPartsTest, aCleanThatFailsPartWayOffersItsUndoAndATryAgainMarksAndTakesBackOnlyTheRest)
{
    const qint64 before = 1'600'000'000'000;
    const QStringList ids = firearmsCleanedAt(4, before);
    const CleaningLook look(db(), ids, before);
    ListSelection selection;
    ui::BulkActions actions(*state, models::firearmKind(), selection, firstPage);
    failChangesOf(db(), QStringLiteral("firearms"), ids[2]);

    selection.toggleAll(ids);
    await(actions.cleanPicked());
    EXPECT_FALSE(actions.isBusy());
    ASSERT_NE(actions.undoState(), nullptr);
    // Said in the undo bar, which a snack message would cover.
    EXPECT_EQ(actions.undoState()->message, QStringLiteral("Could not finish this action. 2 firearms marked cleaned today"));
    EXPECT_FALSE(snacks->hasMessage());
    EXPECT_TRUE(selection.isEmpty()) << "the undo bar shows";
    EXPECT_EQ(look.marked(), (QList<bool>{true, true, false, false}));
    EXPECT_EQ(look.liveLogs(), 2);

    // The disk has room again: the same items, tried again.
    dropFailure(db());
    selection.toggleAll(ids);
    await(actions.cleanPicked());
    ASSERT_NE(actions.undoState(), nullptr);
    EXPECT_EQ(actions.undoState()->message, QStringLiteral("2 firearms marked cleaned today"));
    EXPECT_EQ(look.marked(), QList<bool>(4, true));
    EXPECT_EQ(look.liveLogs(), 4) << "each item logged once";

    await(actions.undoLast());
    EXPECT_EQ(look.marked(), (QList<bool>{true, true, false, false}));
    EXPECT_EQ(look.liveLogs(), 2);
    EXPECT_EQ(actions.undoState(), nullptr);

    // Picked again inside its window, an item marked already is done: that window closes, and
    // with nothing left to mark no other opens and nothing stays picked.
    selection.toggle(ids[3]);
    await(actions.cleanPicked());
    ASSERT_NE(actions.undoState(), nullptr);
    selection.toggle(ids[3]);
    await(actions.cleanPicked());
    EXPECT_EQ(actions.undoState(), nullptr);
    EXPECT_TRUE(selection.isEmpty());
    EXPECT_EQ(look.marked(), (QList<bool>{true, true, false, true}));
    EXPECT_EQ(look.liveLogs(), 3);
}

// A second mark cleaned inside the first one's window closes that window and offers the undo of
// the second alone, with its own count: the undo leaves the first item marked.
TEST_F(ListPartsTest, aSecondCleanInsideTheFirstsWindowOffersTheUndoOfItsOwnItemsOnly)
{
    const qint64 before = 1'600'000'000'000;
    const QStringList ids = firearmsCleanedAt(3, before);
    const CleaningLook look(db(), ids, before);
    ListSelection selection;
    ui::BulkActions actions(*state, models::firearmKind(), selection, firstPage);
    selection.toggle(ids[0]);
    await(actions.cleanPicked());
    ASSERT_NE(actions.undoState(), nullptr);
    EXPECT_EQ(actions.undoState()->message, QStringLiteral("1 firearm marked cleaned today"));

    scheduler->advance(ui::BulkActions::undoWindow / 2);
    selection.toggleAll({ids[1], ids[2]});
    await(actions.cleanPicked());
    ASSERT_NE(actions.undoState(), nullptr);
    EXPECT_EQ(actions.undoState()->message, QStringLiteral("2 firearms marked cleaned today"));
    EXPECT_EQ(actions.undoState()->cleaned.size(), 2u);
    EXPECT_EQ(look.marked(), QList<bool>(3, true));

    await(actions.undoLast());
    EXPECT_EQ(look.marked(), (QList<bool>{true, false, false}));
    EXPECT_EQ(look.liveLogs(), 1);
    EXPECT_EQ(actions.undoState(), nullptr);
}

// The same holds for each bulk action with undo: a second one inside the first one's window takes
// back only its own item, and the first one's change stays (a delete's files go when its window
// closes).
TEST_F(ListPartsTest, eachBulkActionsUndoTakesBackItsOwnItemsOnly)
{
    using Act = std::function<QCoro::Task<>(ui::BulkActions&, ListSelection&)>;
    const auto archived = [](const Record& item) { return item.value("archived").boolean().value_or(false); };
    const auto deleted = [](const Record& item) { return data::isDeletedRow(item); };
    const auto typed = [](const Record& item) { return item.value("firearmType") == data::Value("Rifle"); };
    const struct {
        const char* name;
        Act act;
        std::function<bool(const Record&)> changed;
    } cases[] = {
        {"delete",
         [](ui::BulkActions& actions, ListSelection& selection) {
             selection.setPending(Pending::remove);
             return actions.deletePicked();
         },
         deleted},
        {"archive",
         [](ui::BulkActions& actions, ListSelection& selection) {
             selection.setPending(Pending::archive);
             return actions.archivePicked();
         },
         archived},
        {"set type",
         [](ui::BulkActions& actions, ListSelection& selection) {
             selection.setPending(Pending::setType);
             selection.setPendingType(QStringLiteral("Rifle"));
             return actions.setTypePicked();
         },
         typed},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QString first = put(models::firearmKind(), Record{{"make", "Colt"}, {"model", "One"}, {"firearmType", "Pistol"}});
        const QString second = put(models::firearmKind(), Record{{"make", "Colt"}, {"model", "Two"}, {"firearmType", "Pistol"}});
        const auto changed = [&](const QString& id) { return c.changed(*await(models::firearmKind().repo(db()).getOne(id))); };
        ListSelection selection;
        ui::BulkActions actions(*state, models::firearmKind(), selection, firstPage);
        selection.toggle(first);
        await(c.act(actions, selection));
        selection.toggle(second);
        await(c.act(actions, selection));
        ASSERT_NE(actions.undoState(), nullptr);
        EXPECT_TRUE(actions.undoState()->message.startsWith(QStringLiteral("1 firearm "))) << actions.undoState()->message.toStdString();
        await(actions.undoLast());
        EXPECT_TRUE(changed(first));
        EXPECT_FALSE(changed(second));
    }
}

// An undo of a clean stopped part-way (by Cancel, by Escape, by a failure) leaves the window open
// for the items not yet taken back; its undo then takes them back.
TEST_F(ListPartsTest, anUndoStoppedPartWayLeavesTheRestOffered)
{
    enum class Stop { cancel, escape, failure };
    for (const Stop stop : {Stop::cancel, Stop::escape, Stop::failure}) {
        SCOPED_TRACE(int(stop));
        const qint64 before = 1'600'000'000'000;
        const QStringList ids = firearmsCleanedAt(4, before);
        const CleaningLook look(db(), ids, before);
        ListSelection selection;
        ui::BulkActions actions(*state, models::firearmKind(), selection, firstPage);
        actions.setStepJobs({std::chrono::milliseconds(60'000), 1});
        selection.toggleAll(ids);
        await(actions.cleanPicked());
        ASSERT_NE(actions.undoState(), nullptr);
        ASSERT_EQ(actions.undoState()->cleaned.size(), 4u);

        if (stop == Stop::failure) {
            failChangesOf(db(), QStringLiteral("cleaning_logs"), actions.undoState()->cleaned[1].logId);
            await(actions.undoLast());
            EXPECT_FALSE(snacks->hasMessage());
            dropFailure(db());
        } else {
            auto first = std::make_unique<WorkerGate>(db());
            QCoro::Task<> undoing = actions.undoLast();
            WorkerGate second(db());
            scheduler->advance(ui::BulkProgress::showAfter);
            first->release();
            ASSERT_TRUE(QTest::qWaitFor([&] {
                auto* count = window->findChild<QLabel*>(QStringLiteral("bulk-progress-count"));
                return count && count->text() == QStringLiteral("1 of 4 firearms");
            }, 5000));
            if (stop == Stop::escape) {
                // The dialog requests the cancel as it goes.
                QTest::keyClick(window->findChild<QWidget*>(QStringLiteral("bulk-progress")), Qt::Key_Escape);
                ASSERT_TRUE(QTest::qWaitFor([&] { return !window->findChild<QWidget*>(QStringLiteral("bulk-progress")); }, 5000));
            } else {
                window->findChild<QPushButton*>(QStringLiteral("bulk-progress-cancel"))->click();
            }
            second.release();
            await(std::move(undoing));
        }
        EXPECT_FALSE(actions.isBusy());
        EXPECT_EQ(look.marked(), (QList<bool>{false, true, true, true}));
        ASSERT_NE(actions.undoState(), nullptr);
        EXPECT_EQ(actions.undoState()->message,
                  QString(stop == Stop::failure ? "Could not finish this action. " : "") + "3 firearms marked cleaned today");

        await(actions.undoLast());
        EXPECT_EQ(look.marked(), QList<bool>(4, false));
        EXPECT_EQ(look.liveLogs(), 0);
        EXPECT_EQ(actions.undoState(), nullptr);
    }
}

// The undo of a bulk archive or type change puts back the fields the action changed: a note saved
// on the item inside the undo window stays.
TEST_F(ListPartsTest, anEditInsideTheUndoWindowOfAnArchiveOrATypeChangeOutlivesItsUndo)
{
    const struct {
        const char* name;
        std::function<QCoro::Task<>(ui::BulkActions&, ListSelection&)> act;
        const char* key;
    } cases[] = {
        {"archive",
         [](ui::BulkActions& actions, ListSelection& selection) {
             selection.setPending(Pending::archive);
             return actions.archivePicked();
         },
         "archived"},
        {"set type",
         [](ui::BulkActions& actions, ListSelection& selection) {
             selection.setPending(Pending::setType);
             selection.setPendingType(QStringLiteral("Rifle"));
             return actions.setTypePicked();
         },
         "firearmType"},
    };
    for (const auto& c : cases) {
        const QString id = put(models::firearmKind(), Record{{"make", "Colt"}, {"model", "Python"}, {"firearmType", "Pistol"}});
        const Record before = *await(models::firearmKind().repo(db()).getOne(id));
        ListSelection selection;
        ui::BulkActions actions(*state, models::firearmKind(), selection, firstPage);
        selection.toggle(id);
        await(c.act(actions, selection));
        ASSERT_NE(actions.undoState(), nullptr) << c.name;
        EXPECT_NE(await(models::firearmKind().repo(db()).getOne(id))->value(c.key), before.value(c.key)) << c.name;
        // Saved from the item's page while the undo bar shows.
        put(models::firearmKind(), Record{{"id", id}, {"notes", "Trigger job at the smith"}});
        await(actions.undoLast());
        const Record back = *await(models::firearmKind().repo(db()).getOne(id));
        EXPECT_EQ(back.value(c.key), before.value(c.key)) << c.name;
        EXPECT_EQ(back.value("notes"), data::Value("Trigger job at the smith")) << c.name;
    }
}

// The undo window's time stands still while the lock screen covers it and runs on after the
// unlock; one opened behind the lock (a long action ending there) starts at the unlock.
// An unlock has each kind's list rows read behind what waits for the worker, so that the first
// list opened after it finds them read; nothing is read while locked.
TEST_F(ListPartsTest, anUnlockReadsTheListRowsAhead)
{
    put(models::firearmKind(), Record{{"make", "Beretta"}, {"model", "92"}});
    await(state->setInitialPin(QStringLiteral("2468")));
    state->lock();
    for (const models::TableItemKind* kind : models::allKinds())
        EXPECT_FALSE(models::keptListRowsRead(db(), *kind)) << kind->id().toStdString();
    ASSERT_EQ(await(state->unlockWithPin(QStringLiteral("2468"))).check, security::PinCheck::ok);
    await(db().run([](data::Connection&) {}));
    for (const models::TableItemKind* kind : models::allKinds())
        EXPECT_TRUE(models::keptListRowsRead(db(), *kind)) << kind->id().toStdString();
}

TEST_F(ListPartsTest, theUndoWindowsTimeStandsStillWhileLocked)
{
    using std::chrono::milliseconds;
    await(state->setInitialPin(QStringLiteral("2468")));
    ASSERT_EQ(state->status(), AppStatus::unlocked);
    QWidget host;
    ListSelection selection;
    ui::BulkActions actions(*state, models::firearmKind(), selection, &host);
    ui::BulkActions::UndoState offered;
    offered.message = QStringLiteral("2 firearms archived");
    const auto unlock = [&] {
        ASSERT_EQ(await(state->unlockWithPin(QStringLiteral("2468"))).check, security::PinCheck::ok);
    };

    actions.offerUndo(offered);
    scheduler->advance(ui::BulkActions::undoWindow - milliseconds(2000));
    state->lock();
    scheduler->advance(std::chrono::hours(2));
    EXPECT_NE(actions.undoState(), nullptr) << "the lock lets no time pass";
    unlock();
    scheduler->advance(milliseconds(1999));
    EXPECT_NE(actions.undoState(), nullptr);
    scheduler->advance(milliseconds(1));
    EXPECT_TRUE(QTest::qWaitFor([&] { return actions.undoState() == nullptr; }, 5000));

    state->lock();
    actions.offerUndo(offered);
    scheduler->advance(std::chrono::hours(2));
    EXPECT_NE(actions.undoState(), nullptr);
    unlock();
    scheduler->advance(ui::BulkActions::undoWindow - milliseconds(1));
    EXPECT_NE(actions.undoState(), nullptr) << "the whole window after the unlock";
    scheduler->advance(milliseconds(1));
    EXPECT_TRUE(QTest::qWaitFor([&] { return actions.undoState() == nullptr; }, 5000));
}

// Every count in the bulk messages is grouped the one way, whatever the machine's locale: the
// progress, the bars that confirm an action and the undo message say "20,274" alike.
TEST_F(ListPartsTest, theBulkMessagesGroupTheirCountsAlikeInEveryLocale)
{
    const QLocale machine;
    for (const QLocale::Language language : {QLocale::C, QLocale::English, QLocale::German}) {
        SCOPED_TRACE(QLocale::languageToString(language).toStdString());
        QLocale::setDefault(QLocale(language, language == QLocale::German ? QLocale::Germany : QLocale::AnyTerritory));

        const CancelToken cancel;
        {
            const ui::BulkProgress progress(*scheduler, firstPage, QStringLiteral("Marking cleaned today"),
                                            models::firearmKind(), cancel);
            progress.relay()(JobProgress{20274, 25000});
            scheduler->advance(ui::BulkProgress::showAfter);
            EXPECT_TRUE(QTest::qWaitFor([&] {
                auto* count = window->findChild<QLabel*>(QStringLiteral("bulk-progress-count"));
                return count && count->text() == QStringLiteral("20,274 of 25,000 firearms");
            }, 5000));
        }
        EXPECT_EQ(ui::countText(models::firearmKind(), 20274, QStringLiteral("marked cleaned")),
                  QStringLiteral("20,274 firearms marked cleaned"));

        ListSelection selection;
        ui::BulkActions actions(*state, models::firearmKind(), selection, firstPage);
        ui::BulkActionBar bar(models::firearmKind(), selection, actions);
        QStringList ids;
        for (int i = 0; i < 1234; ++i)
            ids << QString::number(i);
        selection.toggleAll(ids);
        const auto texts = [&bar] {
            QStringList shown;
            for (const QLabel* label : bar.findChildren<QLabel*>())
                shown << label->text();
            for (const QPushButton* button : bar.findChildren<QPushButton*>())
                shown << button->text();
            return shown;
        };
        const struct {
            Pending pending;
            QStringList said;
        } bars[] = {
            {Pending::remove, {"Delete 1,234 firearms? Their photos and documents go too.", "Delete 1,234"}},
            {Pending::archive, {"Archive 1,234 - they leave your lists and move to Admin > Archive. Reason (optional):",
                                "Archive 1,234"}},
            {Pending::setType, {"Set the type of 1,234 firearms to:", "Set type (1,234)"}},
        };
        for (const auto& b : bars) {
            selection.setPending(b.pending);
            bar.refresh(false);
            const QStringList shown = texts();
            for (const QString& said : b.said)
                EXPECT_TRUE(shown.contains(said)) << said.toStdString() << " in " << shown.join(" | ").toStdString();
        }
    }
    QLocale::setDefault(machine);
}

// The panel shows the lot as the list delivers it; one that is not in the list keeps its panel
// only when a box scan opened it, and none shows before the list's rows come.
TEST_F(ListPartsTest, theQuantityPanelFollowsTheDeliveredLotAndGuardsTheTapThatClosedIt)
{
    const Record lot{{"id", "lot-1"}, {"caliber", "9mm"}, {"brand", "Federal"}, {"quantity", qint64(10)}};
    QWidget host;
    auto* place = new QVBoxLayout(&host);
    ui::ListQuantityPanel::DeliveredLot delivered;
    ui::ListQuantityPanel panel(*state, place, [&delivered](const QString&) { return delivered; });
    const auto shownPanel = [&]() -> QWidget* { return place->count() > 0 ? place->itemAt(0)->widget() : nullptr; };
    services::BoxRead read;
    read.scan.count = 25;
    const struct {
        const char* name;
        ui::ListQuantityPanel::DeliveredLot delivered;
        bool scanned;
        bool shown;
    } cases[] = {
        {"before the rows come", {false, std::nullopt}, true, false},
        {"in the list", {true, lot}, false, true},
        {"not in the list, opened on its row", {true, std::nullopt}, false, false},
        {"not in the list, opened by a scan", {true, std::nullopt}, true, true},
    };
    for (const auto& c : cases) {
        delivered = c.delivered;
        if (c.scanned)
            panel.openScanned(lot, read);
        else
            panel.open(lot, ui::AmmoAdjustMode::subtract);
        EXPECT_EQ(panel.targetId(), QStringLiteral("lot-1")) << c.name;
        EXPECT_EQ(shownPanel() != nullptr, c.shown) << c.name;
        EXPECT_EQ(panel.shownModeFor(QStringLiteral("lot-1")).has_value(), c.shown) << c.name;
        panel.dismiss();
        EXPECT_FALSE(panel.isOpen()) << c.name;
    }
    // Closed by dismiss, no tap is held back; closed by a tap away, taps wait 400 ms.
    EXPECT_FALSE(panel.tapJustClosed());
    delivered = {true, lot};
    panel.open(lot, ui::AmmoAdjustMode::add);
    panel.close();
    EXPECT_EQ(shownPanel(), nullptr);
    EXPECT_TRUE(panel.tapJustClosed());
    scheduler->advance(ui::ListQuantityPanel::tapGuardTime - std::chrono::milliseconds(1));
    EXPECT_TRUE(panel.tapJustClosed());
    scheduler->advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(panel.tapJustClosed());
}

} // namespace
