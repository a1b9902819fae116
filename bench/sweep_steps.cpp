/*
 * Lists the sweep's steps in the order they run, and derives the screens' names from that list.
 * Nothing is driven while the list is built: each entry holds a function that receives the window
 * later. Many steps act on the page the step before them left open, and some change the collection
 * for those that follow, so the order is part of what each step means. Long jobs get their own
 * wait limit, and work that should not be measured goes into a step's preparation.
 */
#include "bench/sweep_steps.h"

#include "app/models/item_kind.h"
#include "app/ui/shell/oxvale_app.h"
#include "bench/sweep_driver.h"
#include "bench/sweep_files.h"
#include "bench/sweep_step_actions.h"
#include "bench/sweep_step_helpers.h"

namespace bench::sweep {

// Entries are filled by position: screen, action, run, then lateMs. A fourth value such as 8'000
// is therefore how long the UI thread is watched afterwards, not a limit on the action. The rarer
// fields, prepare and limitMs, are set by name through steps.back(), so such a line must directly
// follow the push_back it belongs to; a step inserted between them would take the setting instead.
std::vector<Step> sweepSteps()
{
    std::vector<Step> steps;
    steps.push_back({"start", "unlock", unlock, 8'000});
    steps.push_back({"home", "collection tab's tiles", tiles});
    steps.push_back({"home", "notifications tab", notificationsTab});
    steps.push_back({"home", "mark cleaned from a notification", notificationMarkCleaned});
    steps.push_back({"home", "admin tab", adminTab});
    steps.push_back({"home", "edit the tiles, done", editTiles});
    // Each kind adds its own run of steps, from opening its list to closing it, so the five lists
    // are swept one after another and not interleaved.
    for (const models::TableItemKind* kind : {&models::firearmKind(), &models::suppressorKind(), &models::bowKind(),
                                              &models::accessoryKind(), &models::ammoKind()})
        addStepsOfList(steps, *kind);
    // The first opening after an unlock, while what the unlock started still runs.
    steps.push_back({"after an unlock", "the firearms opened at once after an unlock",
                     [](Window& w) { openList(w, models::firearmKind()); }, 8'000});
    // As preparation, the lock and unlock stay outside the measured time, but the list opens right
    // after them, with no pause in between.
    steps.back().prepare = lockAndUnlock;
    steps.push_back({"after an unlock", "close the list", [](Window& w) { w.back(); }});

    // The id is read from the window when the step runs, not when the list is built: the ids are
    // known only once the collection is unlocked, which the first step does.
    steps.push_back({"item page", "open a firearm with a long round log", [](Window& w) { openItem(w, w.loggedId); }});
    steps.push_back({"item page", "mark cleaned, undo", markCleanedAndUndo});
    steps.push_back({"item page", "archive", archiveItem});
    steps.push_back({"item page", "restore", restoreItem});
    // The next three steps share one round log entry: opened here, given a lot, then filled with
    // rounds and saved.
    steps.push_back({"item page", "round log entry: open", openRoundLogEntry});
    steps.push_back({"item page", "round log entry: pick a lot from the drop-down", pickLot});
    steps.push_back({"item page", "round log entry: type the rounds, save", saveRounds});
    steps.push_back({"item page", "bill of sale", billOfSale});
    steps.push_back({"photos", "open a firearm with photos", [](Window& w) { openItem(w, w.photographedId); }});
    steps.push_back({"photos", "photo viewer, next photo", photoViewer});

    // The form is gone through twice, once new and once as an edit. Typing acts on whichever form
    // is on top, so each round needs its opening step first and its save last.
    steps.push_back({"item form", "new firearm from the Add button", newItemForm});
    steps.push_back({"item form", "type into every suggestion field", [](Window& w) { typeIntoSuggestions(w, "new"); }});
    steps.push_back({"item form", "Tab through every field", tabThroughForm});
    steps.push_back({"item form", "save the new firearm", saveForm, 8'000});
    steps.push_back({"item form", "edit a firearm", editForm});
    steps.push_back({"item form", "type into every suggestion field (edit)", [](Window& w) { typeIntoSuggestions(w, "edited"); }});
    steps.push_back({"item form", "save the edit", saveForm, 8'000});

    // These three steps stay on the archive page. The undo presses the button that the restore
    // leaves showing, so no step may come between the two.
    steps.push_back({"archive", "open", openArchive});
    steps.push_back({"archive", "restore one", restoreFromArchive});
    steps.push_back({"archive", "undo the restore", undoArchiveRestore});

    // Leaves the picker open for the next two steps: the search needs it on top, and the pick then
    // goes from it to the bill of sale.
    steps.push_back({"pickers", "bill of sale: item picker", [](Window& w) { openPicker(w, "admin-bill-of-sale"); }});
    steps.push_back({"pickers", "item picker: type a search, erase it", searchPicker});
    steps.push_back({"pickers", "item picker: pick one, bill of sale opens", pickOneForSale});
    // Opening a picker goes back to the home screen first, so the bill of sale left on top by the
    // step before does not matter.
    steps.push_back({"pickers", "item sheet: item picker", [](Window& w) { openPicker(w, "admin-item-sheet"); }});
    steps.push_back({"pickers", "estate: pick dialog", estatePick});

    // Ends on the list of trusts, where the next step begins by waiting for that same page.
    steps.push_back({"trusts", "open from the settings", [](Window& w) {
                         settings(w);
                         click(w.top(), QStringLiteral("settings-trusts"));
                         waitTop(w, QStringLiteral("trusts-screen"));
                     }});
    steps.push_back({"trusts", "open the trust of many items", openTrust});

    steps.push_back({"laws", "open from the settings", [](Window& w) {
                         settings(w);
                         click(w.top(), QStringLiteral("settings-laws"));
                         waitTop(w, QStringLiteral("laws-screen"));
                     }});
    steps.push_back({"laws", "home state chooser", [](Window& w) {
                         click(w.top(), QStringLiteral("laws-home-state"));
                         // Escape is pressed only once the sheet shows, and the step ends only
                         // when the sheet can no longer be found, so the next step does not start
                         // under it.
                         waitShown(w.root, QStringLiteral("home-state-sheet"));
                         press(Qt::Key_Escape);
                         waitUntil(QStringLiteral("the sheet closed"), [&] { return !findShown(w.root, QStringLiteral("home-state-sheet")); });
                     }});

    steps.push_back({"settings", "open", settings});
    steps.push_back({"settings", "cleaning interval dialog", [](Window& w) {
                         settings(w);
                         click(w.top(), QStringLiteral("cleaning-interval"));
                         click(w.root, QStringLiteral("cleaning-interval-cancel"));
                     }});

    steps.push_back({"menu editor", "open, expand the firearms' values", [](Window& w) {
                         QWidget* page = w.openAdminEntry("admin-edit-item-drop-down-menus", "menu-editor-screen");
                         click(page, QStringLiteral("menu-kind-firearm"));
                         // A value's Review button shows once the firearms' values are listed.
                         waitUntil(QStringLiteral("the firearms' menu values"), [&] {
                             return findShownPrefixed(page, QStringLiteral("menu-review-firearm-")) != nullptr;
                         });
                         // The wait above ends at the first Review button found, so the window
                         // runs on a little for the rest of the values; these 100 ms count in the
                         // step's time.
                         runFor(100);
                     }});

    steps.push_back({"backup", "open", [](Window& w) { w.openAdminEntry("admin-backup-and-restore", "backup-screen"); }});
    steps.push_back({"backup", "password chooser of a new backup", [](Window& w) {
                         w.openAdminEntry("admin-backup-and-restore", "backup-screen");
                         click(w.top(), QStringLiteral("create-backup"));
                         waitShown(w.root, QStringLiteral("backup-password-dialog"));
                         click(w.root, QStringLiteral("backup-password-cancel"));
                     }});
    steps.push_back({"backup", "open a backup: file, password, choices shown",
                     [](Window& w) { openBackupChoices(w, kBackupPassword); }, 3'000});
    // The limit holds for each wait of the step, not for the step as a whole: 600'000 ms is ten
    // minutes a wait. The 3'000 above is only the watch for a late stall.
    steps.back().limitMs = kLongJobLimitMs;
    steps.push_back({"backup", "close the backup's choices", [](Window& w) { w.back(); }});
    steps.push_back({"backup", "create a backup until it is offered, the offer dismissed", [](Window& w) {
                         // Writing and dismissing are one step, so the offer's sheet is gone
                         // before the next step opens the backup page.
                         writeBackupUntilOffered(w, kBackupPassword);
                         dismissBackupOffer(w);
                     }, 3'000});
    steps.back().limitMs = kLongJobLimitMs;
    // One in ten firearms deleted since the backup: as many choices, under one heading. Using the
    // backup for all of them brings the collection back as it was.
    steps.push_back({"backup", "merge: one in ten firearms deleted here, choices shown",
                     [](Window& w) { openBackupChoices(w, kBackupPassword); }, 3'000});
    // The deletion goes straight to the database, outside the measured action, which is only the
    // opening and comparing of the backup.
    steps.back().prepare = [](Window& w) {
        // With nothing deleted the page would have no such choices to show; the throw makes
        // runStep report the step as not ready and skip its action.
        if (deleteOneFirearmIn(w, 10) == 0)
            throw SweepStepFailed("no firearm to delete");
        // Two seconds for the window to take in the changed records before the watch starts.
        runFor(2'000);
    };
    steps.back().limitMs = kLongJobLimitMs;
    // Works on the page of choices the step before left on top, as does the save that follows; the
    // save can be pressed only after this choice is made.
    steps.push_back({"backup", "merge: Use the backup for all", useBackupForAllDeleted});
    steps.push_back({"backup", "merge: Save merge, until saved", saveMergeUntilSaved, 3'000});
    steps.back().limitMs = kLongJobLimitMs;
    // The collection put back as the backup holds it, which the sweep's later steps find as they
    // found it at the start.
    steps.push_back({"backup", "replace the collection, until replaced", replaceCollectionUntilReplaced, 3'000});
    // The choices are opened and compared as preparation, so the figures cover the replacement
    // alone.
    steps.back().prepare = [](Window& w) { openBackupChoices(w, kBackupPassword); };
    steps.back().limitMs = kLongJobLimitMs;

    steps.push_back({"csv", "open", [](Window& w) { w.openAdminEntry("admin-csv-import-and-export", "csv-screen"); }});
    steps.push_back({"csv", "export the firearms until the file's sheet shows", exportFirearms});
    steps.push_back({"csv", "import preview of 500 rows", importPreview});

    steps.push_back(adminPage("reports", "admin-collection-report", "collection-report-screen"));
    // adminPage names every action "open and close"; under the shared screen "reports" the entries
    // could not be told apart, so each gets its own name.
    steps.back().action = "collection report: open, close";
    steps.push_back(adminPage("reports", "admin-archive-report", "archive-report-screen"));
    steps.back().action = "archive report: open, close";
    steps.push_back(adminPage("reports", "admin-nfa-report", "nfa-report-screen"));
    steps.back().action = "NFA report: open, close";
    steps.push_back(adminPage("reports", "admin-ammo-log", "ammo-log-screen"));
    steps.back().action = "ammo log: open, close";
    // Not an adminPage step, because it waits for the ledger's rows instead of a fixed 200 ms
    // before closing.
    steps.push_back({"reports", "A&D ledger: open until its entries show", [](Window& w) {
                         QWidget* page = w.openAdminEntry("admin-a-and-d-ledger", "ad-ledger-screen");
                         waitRowsShown(QStringLiteral("the A&D ledger's entries"), page, QStringLiteral("ad-ledger-entries"));
                         w.back();
                     }});
    steps.push_back(adminPage("estate", "admin-estate", "estate-screen"));

    steps.push_back({"collection report", "options, made, preview shown", collectionReportPreview, 3'000});
    steps.back().limitMs = kLongJobLimitMs;
    steps.push_back({"collection report", "made again, Cancel pressed while it runs", collectionReportCancel, 3'000});
    steps.back().limitMs = kLongJobLimitMs;
    steps.push_back({"estate packet", "items picked, packet made, saved", estatePacket, 3'000});
    steps.back().limitMs = kLongJobLimitMs;
    return steps;
}

QStringList sweepScreens()
{
    QStringList screens;
    // Builds the whole list just to read its names; no step runs. A name is kept at its first
    // appearance, so the five "home" steps give one entry, in sweep order.
    for (const Step& step : sweepSteps())
        if (!screens.contains(step.screen))
            screens << step.screen;
    return screens;
}

} // namespace bench::sweep
