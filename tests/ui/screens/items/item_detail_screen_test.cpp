/*
 * Exercises the item page through its widgets: opening by id, following edits, archiving,
 * deleting, logging cleanings, linked items, the NFA card and the drawing of its texts. A test
 * stores records, opens a page on one of them and acts on widgets found by object name. Saves and
 * the page's answer to them arrive through the event loop, so results are mostly awaited with
 * qWaitFor, then compared with the screen or with the stored record. Tests that loop over cases
 * pop each page before the next one, which keeps lookups on the page of the current case.
 */
#include "item_form_fixture.h"

#include "app/data/repository.h"
#include "app/data/tables/cleaning_logs.h"
#include "app/ui/action_failure.h"
#include "app/ui/kit/theme.h"
#include "app/ui/screens/items/item_detail_screen.h"
#include "app/ui/screens/items/open_new_item_form.h"
#include "app/ui/widgets/actions_menu.h"
#include "app/ui/widgets/app_bar.h"
#include "app/ui/widgets/archive_banner.h"
#include "app/ui/widgets/archive_sheet.h"
#include "app/ui/widgets/nfa_card.h"
#include "app/ui/widgets/reason_chips.h"
#include "support/applied_theme.h"
#include "support/plain_text.h"

#include <QAction>
#include <QCheckBox>
#include <QRegularExpression>
#include <QToolButton>
#include <QMenu>
#include <QPlainTextEdit>

#include <algorithm>

namespace {

using data::Record;
using models::accessoryKind;
using models::ammoKind;
using models::firearmKind;

class ItemDetailScreenTest : public ItemFormFixture {
protected:
    // The widget on the page on top, else anywhere in the window (sheets and snack messages).
    template <class T = QWidget>
    T* find(const QString& name = {}) const
    {
        // Pages below the top one stay alive with widgets of the same names, so the top page is
        // searched first. With the name left out, the first T found is returned. A null result
        // means that the wider search found nothing either.
        if (QWidget* top = navigator->currentPage())
            if (T* found = top->findChild<T*>(name))
                return found;
        return ItemFormFixture::find<T>(name);
    }
    // Saves the record with every required field it lacks filled in.
    QString put(const models::TableItemKind& kind, Record record)
    {
        // Integer fields get 1 and the others "X"; a field the caller has set is left alone. A
        // record meant to change only some fields of a stored one must therefore not come through
        // here.
        for (const models::FieldSpec* field : kind.fields())
            if (field->required && !record.contains(field->key))
                record.set(field->key, field->type == models::FieldType::integer ? data::Value(1) : data::Value("X"));
        return ItemFormFixture::put(kind, record);
    }
    ui::ItemFormScreen* formOnTop() const { return qobject_cast<ui::ItemFormScreen*>(navigator->currentPage()); }
    // Gives an empty string both for a missing label and for one without text.
    QString shownText(const QString& name) const
    {
        auto* label = find<QLabel>(name);
        return label ? label->text() : QString();
    }
    // Null when the menu has no such entry, so the result also serves to test whether an entry is
    // offered.
    QAction* entry(ui::ItemDetailScreen* screen, const QString& id) const
    {
        return screen->actionsMenu()->actionsMenu()->findChild<QAction*>(id);
    }
    // Keeps the menu's order and marks disabled entries, so comparing with a list of bare ids also
    // checks that each entry is enabled.
    QStringList entryIds(ui::ItemDetailScreen* screen) const
    {
        QStringList ids;
        for (QAction* action : screen->actionsMenu()->actionsMenu()->actions())
            ids << action->objectName() + (action->isEnabled() ? "" : "(off)");
        return ids;
    }
    Record one(const models::TableItemKind& kind, const QString& id)
    {
        // The record has to exist, since the result is dereferenced without a check.
        return *await(kind.repo(db()).getOne(id));
    }
    // Archives through the sheet as a user would: the reason chip, details, "Archive item".
    void archiveWith(ui::ItemDetailScreen* screen, const QString& reason, const QString& details)
    {
        // Started without being awaited: the sheet it opens is answered by the clicks below, which
        // a wait here would never reach.
        runDetached(screen->archive());
        ASSERT_TRUE(QTest::qWaitFor([this] { return find<ui::ArchiveSheet>("archive-sheet") != nullptr; }, 5000));
        find<QToolButton>("reason-" + reason)->click();
        // The details field is filled in only if the sheet shows one.
        if (auto* field = find<QPlainTextEdit>("archive-details"))
            field->setPlainText(details);
        find<QPushButton>("archive-confirm")->click();
    }
};

TEST_F(ItemDetailScreenTest, opensByIdShowsItsFieldsAndFollowsEdits)
{
    const QString id = put(firearmKind(), Record{{"make", "Colt"}, {"model", "Python"}, {"serialNumber", "SN-1234"}});
    auto* screen = openPage(firearmKind(), id);
    EXPECT_EQ(find<ui::AppBar>()->title(), QStringLiteral("Colt Python"));
    EXPECT_EQ(shownText("field-value-serialNumber"), QStringLiteral("SN-1234"));
    EXPECT_EQ(find<QLabel>("field-value-serialNumber")->font().family(), QStringLiteral("monospace"));
    {
        // As the program shows it: under the application's theme, whose text styles set the
        // labels' fonts. The theme goes again afterwards, so later tests start without it.
        struct ThemeInForce {
            // Set before the constructor's body runs, so it holds the palette from before the
            // theme was applied.
            QPalette palette = QApplication::palette();
            ThemeInForce() { ui::applyTheme(ui::buildTheme(ui::Brightness::light)); }
            ~ThemeInForce()
            {
                qApp->setStyleSheet(QString());
                QApplication::setPalette(palette);
            }
        } theme;
        // A second page on the same record, built while the theme is in force. Popping it brings
        // back the first page, which has to follow the edit below.
        auto* serial = openPage(firearmKind(), id)->findChild<QLabel*>("field-value-serialNumber");
        ASSERT_TRUE(serial);
        // Fonts from a style sheet reach a widget when it is polished; without this call font()
        // could still give the earlier one.
        serial->ensurePolished();
        EXPECT_EQ(serial->font().family(), QStringLiteral("monospace"));
        EXPECT_EQ(serial->font().pixelSize(), 16) << "the size of body text";
        navigator->pop();
    }

    // Goes past this class's put, which would write "X" over a required field missing here. Only
    // the model changes, so the title goes from "Colt Python" to "Colt King Cobra".
    ItemFormFixture::put(firearmKind(), Record{{"id", id}, {"model", "King Cobra"}});
    EXPECT_TRUE(QTest::qWaitFor([&] { return find<ui::AppBar>()->title() == QStringLiteral("Colt King Cobra"); }, 5000));
    EXPECT_EQ(screen->displayed()->value("model").toString(), QStringLiteral("King Cobra"));
}

TEST_F(ItemDetailScreenTest, aNarrowWindowCutsTheTitleAndGivesWrappedRowsTheirWholeHeight)
{
    const AppliedTheme theme(ui::Brightness::dark);
    const QString title = QStringLiteral("Springfield Armory Professional Operator Custom Edition");
    const QString id = put(firearmKind(), Record{{"make", "Springfield Armory"}, {"model", "Professional Operator Custom Edition"}});
    auto* screen = openPage(firearmKind(), id);
    window->resize(420, 720);
    navigator->resize(420, 720);
    QCoreApplication::processEvents();
    // The page fits the window: nothing holds it wider.
    EXPECT_LE(navigator->minimumSizeHint().width(), 420);
    // title() still gives the whole text; the cut concerns only what is drawn. The width check
    // above shows that the long title does not hold the window open.
    EXPECT_EQ(screen->findChild<ui::AppBar*>()->title(), title);
    // The firearm has no accessories, so the page shows this row in place of a list.
    auto* row = find<QWidget>("linked-none");
    ASSERT_NE(row, nullptr);
    ASSERT_NE(row->findChild<QLabel*>(), nullptr);
    // The wrapped row takes its whole height once the page's layout has settled at the new width.
    const auto wholeHeight = [&] {
        // Looked up at each poll, as the page may replace the row while it settles. The label must
        // be as high as its text needs at its present width, and the row must reach down to the
        // label's bottom edge.
        auto* shown = find<QWidget>("linked-none");
        auto* text = shown ? shown->findChild<QLabel*>() : nullptr;
        return text && text->height() >= text->heightForWidth(text->width())
            && shown->height() >= text->geometry().bottom();
    };
    EXPECT_TRUE(QTest::qWaitFor(wholeHeight, 5000));
}

TEST_F(ItemDetailScreenTest, aSaveInTheEditFormIsFollowedByThePage)
{
    const QString id = put(firearmKind(), Record{{"make", "Colt"}, {"model", "Python"}});
    openPage(firearmKind(), id);
    find<QPushButton>("edit-item")->click();
    ASSERT_TRUE(QTest::qWaitFor([this] { return formOnTop() != nullptr; }, 5000));
    auto* form = formOnTop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->isLoaded(); }, 10000));
    QLineEdit* model = suggestBox("model");
    model->setText("Anaconda");
    // setText does not emit textEdited, which Qt keeps for typing by the user, so the signal is
    // sent by hand to make the change count as an edit.
    emit model->textEdited("Anaconda");
    clickSave(form);
    // A depth of 2 with an item page on top means that the form has closed. The new model is
    // awaited separately, because the page may take it up a little later.
    EXPECT_TRUE(QTest::qWaitFor([&] { return find<ui::AppBar>() && navigator->depth() == 2 &&
                                             qobject_cast<ui::ItemDetailScreen*>(navigator->currentPage()); }, 5000));
    EXPECT_TRUE(QTest::qWaitFor([&] {
        auto* shown = qobject_cast<ui::ItemDetailScreen*>(navigator->currentPage());
        return shown && shown->displayed() && shown->displayed()->value("model").toString() == "Anaconda";
    }, 5000));
}

TEST_F(ItemDetailScreenTest, aNewItemSavedThroughTheFormOpensItsPage)
{
    runDetached(ui::openNewItemForm(firstPage, firearmKind()));
    ASSERT_TRUE(QTest::qWaitFor([this] { return formOnTop() != nullptr; }, 5000));
    auto* form = formOnTop();
    ASSERT_TRUE(QTest::qWaitFor([&] { return form->isLoaded(); }, 10000));
    for (const char* key : {"make", "model"}) {
        suggestBox(key)->setText("X");
        emit suggestBox(key)->textEdited("X");
    }
    clickSave(form);
    ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<ui::ItemDetailScreen*>(navigator->currentPage()); }, 5000));
    auto* shown = qobject_cast<ui::ItemDetailScreen*>(navigator->currentPage());
    // This firearm is the only one stored, so the first row has the id that the page must have
    // been opened with.
    EXPECT_EQ(shown->itemId(), all(firearmKind()).at(0).value("id").toString());
}

TEST_F(ItemDetailScreenTest, aMissingOrDeletedIdShowsThatTheItemIsGone)
{
    const QString id = put(firearmKind(), Record{{"make", "Colt"}});
    // Two ways to the same message: an id that was never stored, and further down a record deleted
    // while its page is open.
    auto* screen = openPage(firearmKind(), "no-such-id");
    EXPECT_EQ(shownText("item-missing"), QStringLiteral("This item no longer exists."));
    EXPECT_FALSE(screen->actionsMenu()->isVisible());
    navigator->pop();

    auto* other = openPage(firearmKind(), id);
    await(firearmKind().repo(db()).softDelete(id));
    EXPECT_TRUE(QTest::qWaitFor([this] { return shownText("item-missing") == "This item no longer exists."; }, 5000));
    // Once its record is deleted, the page gives up the copy it displayed as well.
    EXPECT_FALSE(other->displayed());
}

TEST_F(ItemDetailScreenTest, deleteAsksThenRemovesTheRecordAndClosesThePage)
{
    const QString id = put(firearmKind(), Record{{"make", "Colt"}, {"model", "Python"}});
    auto* screen = openPage(firearmKind(), id);
    entry(screen, "item-delete")->trigger();
    // Lets the confirmation come up before it is looked for; triggering the entry alone deletes
    // nothing.
    QCoreApplication::processEvents();
    ASSERT_TRUE(find<QWidget>("confirm-delete-item"));
    EXPECT_EQ(find<QPushButton>("confirm-delete")->text(), QStringLiteral("Delete firearm"));
    find<QPushButton>("confirm-delete")->click();
    // Only the first page is left, so the item page has closed itself.
    EXPECT_TRUE(QTest::qWaitFor([&] { return navigator->depth() == 1; }, 5000));
    EXPECT_TRUE(all(firearmKind()).empty());
}

TEST_F(ItemDetailScreenTest, aFailedDeleteSaysSoAndLeavesDeleteUsable)
{
    const QString id = put(firearmKind(), Record{{"make", "Colt"}});
    auto* screen = openPage(firearmKind(), id);
    await(db().run([](data::Connection& connection) {
        // Deleting marks the row with an UPDATE, so a trigger that aborts updates makes it fail. A
        // TEMP trigger belongs to this connection only and is not written into the database file.
        connection.exec("CREATE TEMP TRIGGER refuse BEFORE UPDATE ON firearms BEGIN SELECT RAISE(ABORT, 'refused'); END");
    }));
    entry(screen, "item-delete")->trigger();
    QCoreApplication::processEvents();
    find<QPushButton>("confirm-delete")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return snacks->message() == ui::actionFailedSentence; }, 5000));
    EXPECT_EQ(navigator->currentPage(), screen);
    // Read right after the message appears: the page must no longer be busy by then, or Delete
    // could not be tried again.
    EXPECT_FALSE(screen->isBusy());
    EXPECT_TRUE(entry(screen, "item-delete")->isEnabled());
}

TEST_F(ItemDetailScreenTest, archiveWithDetailsJoinsTheNotesAndBothUndosRestore)
{
    const QString id = put(firearmKind(), Record{{"make", "Colt"}, {"dispositionNotes", "Old note"}});
    auto* screen = openPage(firearmKind(), id);
    archiveWith(screen, "Sold", "To Joe");
    ASSERT_TRUE(QTest::qWaitFor([&] { return find<ui::ArchiveBanner>("archive-banner") != nullptr; }, 5000));
    Record stored = one(firearmKind(), id);
    EXPECT_EQ(stored.value("dispositionReason").toString(), QStringLiteral("Sold"));
    // The details go on a line of their own after the older note, which stays.
    EXPECT_EQ(stored.value("dispositionNotes").toString(), QStringLiteral("Old note\nTo Joe"));
    EXPECT_EQ(snacks->message(), QStringLiteral("Archived"));
    ASSERT_TRUE(screen->offersArchiveUndo());

    find<QPushButton>("undo-archive")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return find<ui::ArchiveBanner>("archive-banner") == nullptr; }, 5000));
    EXPECT_FALSE(data::isArchivedRow(one(firearmKind(), id)));
    // The undo puts the notes back too, not only the archived state: "To Joe" is gone again.
    EXPECT_EQ(one(firearmKind(), id).value("dispositionNotes").toString(), QStringLiteral("Old note"));

    archiveWith(screen, "Stolen", "");
    ASSERT_TRUE(QTest::qWaitFor([&] { return find<ui::ArchiveBanner>("archive-banner") != nullptr; }, 5000));
    // Empty details add nothing, not even a line break.
    EXPECT_EQ(one(firearmKind(), id).value("dispositionNotes").toString(), QStringLiteral("Old note"));
    QPushButton* snackUndo = nullptr;
    // The message's button is known only by its text, so the banner's own undo button is ruled out
    // by name and hidden buttons are passed over.
    for (QPushButton* button : window->findChildren<QPushButton*>())
        if (button->text() == "Undo" && button->objectName() != "undo-archive" && button->isVisible())
            snackUndo = button;
    ASSERT_TRUE(snackUndo);
    snackUndo->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !data::isArchivedRow(one(firearmKind(), id)); }, 5000));
    // Undoing from the message also withdraws the undo offered on the page, so one archiving
    // cannot be undone twice.
    EXPECT_FALSE(screen->offersArchiveUndo());
}

TEST_F(ItemDetailScreenTest, theBannerSavesAReasonAndRestores)
{
    const QString id = put(firearmKind(), Record{{"make", "Colt"}, {"archived", true}, {"dispositionReason", "Sold"}});
    auto* screen = openPage(firearmKind(), id);
    ASSERT_TRUE(find<ui::ArchiveBanner>("archive-banner"));
    // Saving is offered only while the chosen reason differs from the stored one: hidden at
    // "Sold", shown once "Traded" is picked, and hidden again after the save.
    EXPECT_FALSE(find<QPushButton>("save-reason")->isVisible());
    find<QToolButton>("reason-Traded")->click();
    ASSERT_TRUE(find<QPushButton>("save-reason")->isVisible());
    find<QPushButton>("save-reason")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !find<QPushButton>("save-reason")->isVisible(); }, 5000));
    EXPECT_EQ(one(firearmKind(), id).value("dispositionReason").toString(), QStringLiteral("Traded"));
    // A new reason leaves the item archived; only the restore below removes the banner.
    EXPECT_TRUE(find<ui::ArchiveBanner>("archive-banner")->isVisible());

    find<QPushButton>("restore-item")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return find<ui::ArchiveBanner>("archive-banner") == nullptr; }, 5000));
    // The menu offers archiving again in place of restoring.
    EXPECT_TRUE(entry(screen, "item-archive"));
}

TEST_F(ItemDetailScreenTest, theLostOrStolenBannerIsDismissedPerRecord)
{
    // The reason is matched without regard to case or outer spaces: " Stolen " and "lost" both
    // bring up the banner.
    const QString stolen = put(firearmKind(), Record{{"make", "A"}, {"archived", true}, {"dispositionReason", " Stolen "}});
    const QString lost = put(firearmKind(), Record{{"make", "B"}, {"archived", true}, {"dispositionReason", "lost"}});
    openPage(firearmKind(), stolen);
    ASSERT_TRUE(find<QWidget>("lost-banner"));
    find<QPushButton>("dismiss-lost")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return find<QWidget>("lost-banner") == nullptr; }, 5000));
    navigator->pop();
    openPage(firearmKind(), lost);
    // Dismissing the banner on the stolen firearm must not hide it here.
    EXPECT_TRUE(find<QWidget>("lost-banner"));
}

TEST_F(ItemDetailScreenTest, markCleanedTwiceKeepsOnlyTheSecondUndo)
{
    // An older date, distinct from that of the first press, so the check at the end can tell a
    // step back by one cleaning from a return to the start.
    const qint64 before = 1'600'000'000'000;
    const QString id = put(firearmKind(), Record{{"make", "Colt"}, {"lastCleanedDate", before}});
    auto* screen = openPage(firearmKind(), id);
    find<QPushButton>("mark-cleaned")->click();
    // The button has to be enabled again before the second press, since click() does nothing on a
    // disabled one.
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->offersCleanedUndo() && find<QPushButton>("mark-cleaned")->isEnabled(); }, 5000));
    const data::Value first = one(firearmKind(), id).value("lastCleanedDate");
    find<QPushButton>("mark-cleaned")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return find<QPushButton>("mark-cleaned")->isEnabled() &&
                                             window->findChildren<QWidget*>(QRegularExpression("^cleaning-[0-9a-f]")).size() == 2; }, 5000));
    // Takes back the second cleaning only: the history goes from 2 rows to 1 and the date returns
    // to that of the first press, not to the one before both. The first press's undo does not come
    // back.
    find<QPushButton>("undo-cleaned")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return window->findChildren<QWidget*>(QRegularExpression("^cleaning-[0-9a-f]")).size() == 1; }, 5000));
    EXPECT_EQ(one(firearmKind(), id).value("lastCleanedDate"), first);
    EXPECT_FALSE(screen->offersCleanedUndo());
    EXPECT_FALSE(find<QPushButton>("undo-cleaned"));
}

// Cleanings count their days from the application's clock, as the cleaning it logs does.
TEST_F(ItemDetailScreenTest, aCleaningLoggedTodayIsZeroDaysAgoByTheApplicationsClock)
{
    const QString id = put(firearmKind(), Record{{"make", "Colt"}});
    openPage(firearmKind(), id);
    find<QPushButton>("mark-cleaned")->click();
    QWidget* row = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // History rows carry an id after "cleaning-"; asking for a hexadecimal digit there passes
        // over widgets whose name goes on with another letter.
        const QList<QWidget*> rows = window->findChildren<QWidget*>(QRegularExpression("^cleaning-[0-9a-f]"));
        row = rows.size() == 1 ? rows.front() : nullptr;
        return row != nullptr;
    }, 5000));
    QStringList texts;
    for (const QLabel* label : row->findChildren<QLabel*>())
        texts << label->text();
    EXPECT_TRUE(texts.contains(QStringLiteral("0 days ago"))) << texts.join(u'|').toStdString();
}

// A cleaning of yesterday is "1 days ago", the words the same for every number; one of years ago
// writes its days in plain digits, as every "days ago" of the program does.
TEST_F(ItemDetailScreenTest, aCleaningsDaysAgoKeepTheirPluralAtOneAndWriteTheirCountInPlainDigits)
{
    const struct {
        int days;
        const char* shown;
    } cases[] = {{1, "1 days ago"}, {1234, "1234 days ago"}};
    const QString id = put(firearmKind(), Record{{"make", "Colt"}});
    // Written straight to the log's repository, because the page's button can only log a cleaning
    // as of now.
    const data::SyncRepository logs(db(), db().cleaningLogs(), data::readerOf<data::CleaningLog>());
    // The first call fetches the clock, the second reads it. Taking both dates from the
    // application's clock keeps the counts at exactly 1 and 1234 days, whatever the system's time
    // is.
    const QDateTime now = state->clock()();
    for (const auto& c : cases)
        await(logs.save(Record{{"itemType", firearmKind().id()}, {"itemId", id},
                               {"cleanedAt", now.addDays(-c.days).toMSecsSinceEpoch()}}));
    openPage(firearmKind(), id);
    QStringList texts;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        // Collected anew at each poll, so that only the rows now in the window count. The wait
        // ends when both texts are there, the larger one as "1234" without a group separator.
        texts.clear();
        for (const QWidget* row : window->findChildren<QWidget*>(QRegularExpression("^cleaning-[0-9a-f]")))
            for (const QLabel* label : row->findChildren<QLabel*>())
                texts << label->text();
        return std::all_of(std::begin(cases), std::end(cases),
                           [&](const auto& c) { return texts.contains(QString::fromUtf8(c.shown)); });
    }, 5000)) << texts.join(u'|').toStdString();
}

// A logged cleaning is the record, not a switched-off control: its date and its days ago are drawn
// in the page's text colours, at a contrast of at least 4.5 to the page in either theme.
TEST_F(ItemDetailScreenTest, theCleaningHistoryReadsAsTextInBothThemes)
{
    const QString id = put(firearmKind(), Record{{"make", "Colt"}});
    await(state->cleaning().markCleaned(firearmKind(), id));
    for (const ui::Brightness brightness : {ui::Brightness::dark, ui::Brightness::light}) {
        SCOPED_TRACE(brightness == ui::Brightness::dark ? "dark" : "light");
        const AppliedTheme theme(brightness);
        openPage(firearmKind(), id);
        QWidget* row = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] {
            // Searches the current page alone, so that exactly one row can be expected.
            const QList<QWidget*> rows = navigator->currentPage()->findChildren<QWidget*>(QRegularExpression("^cleaning-[0-9a-f]"));
            row = rows.size() == 1 ? rows.front() : nullptr;
            return row && row->isVisible();
        }, 5000));
        QCoreApplication::processEvents();
        const QImage picture = window->grab().toImage();
        // A point just inside the row's corner stands for the background that each label's pixels
        // are measured against.
        const QPoint background = row->mapTo(window.get(), QPoint(2, 2));
        int texts = 0;
        for (const QLabel* label : row->findChildren<QLabel*>()) {
            if (label->text().isEmpty())
                continue; // the check mark
            SCOPED_TRACE(label->text().toStdString());
            const QRect area(label->mapTo(window.get(), QPoint(0, 0)), label->size());
            EXPECT_GE(strongestContrast(picture, area, background), 4.5);
            ++texts;
        }
        // Guards the loop above: a row without labels would otherwise pass with no contrast
        // measured at all.
        EXPECT_EQ(texts, 2) << "the date and its days ago";
        navigator->pop();
    }
}

TEST_F(ItemDetailScreenTest, menuEntriesFollowTheKindAndTheRecord)
{
    struct Case {
        const models::TableItemKind* kind;
        bool archived;
        QStringList entries;
    };
    // An archived item offers restoring in place of archiving and loses cleaning and merging.
    // Cleaning is for firearms and suppressors, the bill of sale for firearms, duplicating for
    // accessories, and ammunition has no photo entry. The first ammunition case has no other lot
    // beside it, yet merging is still enabled.
    const Case cases[] = {
        {&firearmKind(), false, {"item-archive", "item-clean", "item-photo", "item-bill-of-sale", "item-delete"}},
        {&firearmKind(), true, {"item-restore", "item-photo", "item-bill-of-sale", "item-delete"}},
        {&models::suppressorKind(), false, {"item-archive", "item-clean", "item-photo", "item-delete"}},
        {&models::bowKind(), false, {"item-archive", "item-photo", "item-delete"}},
        {&accessoryKind(), false, {"item-archive", "item-duplicate", "item-photo", "item-delete"}},
        {&ammoKind(), false, {"item-archive", "item-merge-into", "item-delete"}},
        {&ammoKind(), true, {"item-restore", "item-delete"}},
    };
    for (const Case& c : cases) {
        const QString id = put(*c.kind, Record{{"archived", c.archived}});
        auto* screen = openPage(*c.kind, id);
        EXPECT_EQ(entryIds(screen), c.entries) << c.kind->id().toStdString() << " archived " << c.archived;
        auto* destructive = entry(screen, "item-delete");
        EXPECT_TRUE(destructive->property("destructive").toBool());
        navigator->pop();
    }
}

TEST_F(ItemDetailScreenTest, ammoShowsCountFavouriteAndLowStockByState)
{
    struct Case {
        Record lot;
        bool favouriteShown;
        bool lowShown;
    };
    // A count of 10 against a threshold of 20 is low and 50 is not. An archived lot still shows
    // that it is low at 5, but has no favourite switch.
    const Case cases[] = {
        {Record{{"caliber", "9mm"}, {"quantity", 10}, {"lowStockThreshold", 20}}, true, true},
        {Record{{"caliber", "9mm"}, {"quantity", 50}, {"lowStockThreshold", 20}}, true, false},
        {Record{{"caliber", "9mm"}, {"quantity", 5}, {"lowStockThreshold", 20}, {"archived", true}}, false, true},
    };
    for (const Case& c : cases) {
        openPage(ammoKind(), put(ammoKind(), c.lot));
        EXPECT_TRUE(find<QWidget>("ammo-count-row"));
        EXPECT_EQ(find<QWidget>("favorite-toggle") != nullptr, c.favouriteShown);
        EXPECT_EQ(find<QWidget>("low-stock") != nullptr, c.lowShown);
        // The count has a row of its own, so it must not appear a second time among the ordinary
        // fields.
        EXPECT_FALSE(find<QWidget>("field-row-quantity"));
        navigator->pop();
    }
}

TEST_F(ItemDetailScreenTest, theNfaCardShowsOnItemsUnderTheActOnly)
{
    struct Case {
        const models::TableItemKind& kind;
        Record record;
        bool cardShown;
    };
    // A firearm comes under the card by its type or by a tax stamp number alone; a plain rifle and
    // ammunition do not.
    const Case cases[] = {
        {models::suppressorKind(), Record{{"make", "SilencerCo"}}, true},
        {firearmKind(), Record{{"make", "Colt"}, {"firearmType", "Machine gun"}}, true},
        {firearmKind(), Record{{"make", "Colt"}, {"taxStampNumber", "123"}}, true},
        {firearmKind(), Record{{"make", "Colt"}, {"firearmType", "Rifle"}}, false},
        {ammoKind(), Record{{"caliber", "9mm"}, {"quantity", 10}}, false},
    };
    for (const Case& c : cases) {
        openPage(c.kind, put(c.kind, c.record));
        auto* card = find<QWidget>("nfa-card-" + ui::NfaNoticeCard::itemNoticeId());
        // A card that exists but is hidden counts as not shown, the same as no card at all.
        EXPECT_EQ(card != nullptr && card->isVisible(), c.cardShown) << c.kind.id().toStdString();
        navigator->pop();
    }
}

// "Got it" on one item page hides the card there at once and on the other item pages, open or
// opened later.
TEST_F(ItemDetailScreenTest, gotItOnTheNfaCardHidesItOnEveryItemPage)
{
    const QString first = put(models::suppressorKind(), Record{{"make", "SilencerCo"}});
    const QString second = put(models::suppressorKind(), Record{{"make", "Dead Air"}});
    // Takes the page to search, as two item pages are open at once and find would prefer the top
    // one.
    const auto card = [](QWidget* screen) {
        return screen->findChild<QWidget*>("nfa-card-" + ui::NfaNoticeCard::itemNoticeId());
    };
    ui::ItemDetailScreen* below = openPage(models::suppressorKind(), first);
    ui::ItemDetailScreen* above = openPage(models::suppressorKind(), second);
    ASSERT_NE(card(above), nullptr);
    ASSERT_TRUE(card(above)->isVisible());
    // A page under another is not visible, and so neither is its card. isHidden asks about the
    // card itself, which tells whether it was dismissed.
    ASSERT_FALSE(card(below)->isHidden());
    card(above)->findChild<QPushButton*>("got-it-nfa_item")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return card(above)->isHidden(); }, 5000));
    EXPECT_TRUE(card(below)->isHidden());
    navigator->pop();
    // With this page on top again, isVisible gives the card's own state.
    EXPECT_FALSE(card(below)->isVisible());
    ui::ItemDetailScreen* later = openPage(models::suppressorKind(), second);
    // A page opened after the dismissal may leave the card out or keep it hidden.
    EXPECT_TRUE(card(later) == nullptr || !card(later)->isVisible());
}

TEST_F(ItemDetailScreenTest, theFavouriteSwitchSavesTheLot)
{
    const QString id = put(ammoKind(), Record{{"caliber", "9mm"}, {"quantity", 10}});
    openPage(ammoKind(), id);
    find<QCheckBox>("favorite-toggle")->click();
    // The switch saves by itself, with no form or save button in between.
    EXPECT_TRUE(QTest::qWaitFor([&] { return one(ammoKind(), id).value("favorite") == data::Value(true); }, 5000));
}

TEST_F(ItemDetailScreenTest, linkedAccessoriesAreListedAndTheLinkRowOpensTheirItem)
{
    const QString gun = put(firearmKind(), Record{{"make", "Colt"}, {"model", "Python"}});
    // This accessory sorts after "bipod" although its name comes first, because those stored
    // separately are listed last. A quantity of 0 does not keep it off the list.
    const QString apart = put(accessoryKind(), Record{{"make", "Aimpoint"}, {"linkedItemType", "firearm"},
                                                    {"linkedItemId", gun}, {"linkStatus", "Stored separately"},
                                                    {"quantity", 0}});
    const QString with = put(accessoryKind(), Record{{"make", "bipod"}, {"linkedItemType", "firearm"}, {"linkedItemId", gun}});
    // An archived accessory stays linked in the store but is not listed.
    put(accessoryKind(), Record{{"make", "Gone"}, {"linkedItemType", "firearm"}, {"linkedItemId", gun}, {"archived", true}});
    openPage(firearmKind(), gun);
    ASSERT_TRUE(QTest::qWaitFor([&] { return find<QWidget>("linked-" + with) && find<QWidget>("linked-" + apart); }, 5000));
    EXPECT_LT(find<QWidget>("linked-" + with)->y(), find<QWidget>("linked-" + apart)->y());
    // The pattern leaves out "linked-none", as "n" is no hexadecimal digit, so only rows of real
    // accessories are counted.
    EXPECT_EQ(window->findChildren<QWidget*>(QRegularExpression("^linked-[0-9a-f]")).size(), 2);

    find<QPushButton>("linked-" + with)->click();
    // The accessory's page must have loaded and enabled its link row first; clicking a disabled
    // button would open nothing.
    ASSERT_TRUE(QTest::qWaitFor([&] { return find<QPushButton>("link-firearm:" + gun) &&
                                             find<QPushButton>("link-firearm:" + gun)->isEnabled(); }, 5000));
    find<QPushButton>("link-firearm:" + gun)->click();
    auto* shown = qobject_cast<ui::ItemDetailScreen*>(navigator->currentPage());
    ASSERT_TRUE(shown);
    EXPECT_EQ(shown->itemId(), gun);
}

TEST_F(ItemDetailScreenTest, aLinkToAnUnknownKindReadsAsGoneAndDoesNotOpen)
{
    const QString id = put(accessoryKind(), Record{{"make", "Sling"}, {"linkedItemType", "crossbow"}, {"linkedItemId", "x"}});
    openPage(accessoryKind(), id);
    // A fixed wait, because no change on the screen marks the moment when the look-up of the link
    // has ended.
    QTest::qWait(50);
    auto* row = find<QWidget>("link-crossbow:x");
    ASSERT_TRUE(row);
    EXPECT_EQ(qobject_cast<QAbstractButton*>(row), nullptr) << "a row that opens nothing is no button";
    QWidget* shownPage = navigator->currentPage();
    QTest::mouseClick(row, Qt::LeftButton);
    // Gives a page change queued by the click the chance to happen before the page is compared.
    QCoreApplication::processEvents();
    EXPECT_EQ(navigator->currentPage(), shownPage);
    bool saysGone = false;
    for (QLabel* label : row->findChildren<QLabel*>())
        saysGone = saysGone || label->text().startsWith("Item no longer in the app");
    EXPECT_TRUE(saysGone);
}

} // namespace

// Stands after the unnamed namespace, whose names can still be used here because they belong to
// the same translation unit.
TEST_F(ItemDetailScreenTest, fieldsWithMarkupShowAsTheyStand)
{
    const AppliedTheme theme(ui::Brightness::light);
    // A QLabel left to detect its format takes such values for rich text: it would draw "Colt" in
    // bold and drop the tags. Each field has another kind of markup, so the label at fault can be
    // told from the trace.
    const QString id = put(firearmKind(), Record{{"make", "<b>Colt</b>"},
                                                 {"model", "<img src=\"x\">"},
                                                 {"serialNumber", "<i>SN</i>"},
                                                 {"notes", "<a href=\"https://example.com\">see</a>"}});
    auto* screen = openPage(firearmKind(), id);
    int shown = 0;
    // For the notes only the start of the tag is looked for, which is enough to find their label.
    for (const QString& fragment : {QStringLiteral("<b>Colt</b>"), QStringLiteral("<img src=\"x\">"),
                                    QStringLiteral("<i>SN</i>"), QStringLiteral("<a href=")}) {
        SCOPED_TRACE(fragment.toStdString());
        for (const QLabel* label : labelsShowing(screen, fragment)) {
            EXPECT_TRUE(drawnAsItStands(label)) << label->objectName().toStdString();
            ++shown;
        }
    }
    // Without a count the test would pass even if no label showed any of the fragments.
    EXPECT_GE(shown, 3) << "the serial number, the notes and the title's fields are on the page";
}
