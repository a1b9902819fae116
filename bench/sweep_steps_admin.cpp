// The steps of the admin tab's pages: the archive, the item pickers, the estate's pick dialog, a
// trust, the CSV export and import, and the pages only opened and closed.

#include "app/app_state.h"
#include "app/app_view.h"
#include "app/models/item_kind.h"
#include "app/ui/screens/csv/csv_import_screen.h"
#include "app/ui/screens/picker/item_picker_screen.h"
#include "app/ui/screens/trusts/trust_edit_screen.h"
#include "app/ui/shell/navigator.h"
#include "app/ui/shell/oxvale_app.h"
#include "app/ui/widgets/rows_view.h"
#include "bench/sweep_driver.h"
#include "bench/sweep_step_actions.h"
#include "bench/sweep_step_helpers.h"
#include "bench/task_result.h"

#include <QListView>

namespace bench::sweep {

void openArchive(Window& window)
{
    QWidget* page = window.openAdminEntry(QStringLiteral("admin-archive"), QStringLiteral("archive-screen"));
    // Either a restore button or the notice of an empty archive ends the wait, so an archive
    // without items passes here instead of running into the limit.
    waitPainted(QStringLiteral("the archived items"), page, [&] {
        return findShownPrefixed(page, QStringLiteral("restore-")) || findShown(page, QStringLiteral("archive-empty"));
    });
}

void restoreFromArchive(Window& window)
{
    QWidget* page = waitTop(window, QStringLiteral("archive-screen"));
    // Looked for once, without waiting, as openArchive has already waited for the rows. The first
    // button found is the one used.
    QWidget* restore = findShownPrefixed(page, QStringLiteral("restore-"));
    if (!restore)
        throw SweepStepFailed("the archive shows nothing to restore");
    const QString name = restore->objectName();
    click(page, name);
    // The undo button is both the sign that the restore is done and what undoArchiveRestore
    // presses next.
    waitShown(page, QStringLiteral("archive-undo"));
}

void undoArchiveRestore(Window& window)
{
    QWidget* page = waitTop(window, QStringLiteral("archive-screen"));
    click(page, QStringLiteral("archive-undo"));
    waitUntil(QStringLiteral("the restore undone"), [&] { return !findShown(page, QStringLiteral("archive-undo")); });
}

// Reaches the entry by hand instead of through openAdminEntry, since the wait here is for a type
// of page and its loaded state, not for an object name.
ui::ItemPickerScreen* openPicker(Window& window, const QString& entry)
{
    window.backHome();
    window.homeTab(QStringLiteral("admin"));
    click(window.root, entry);
    ui::ItemPickerScreen* picker = nullptr;
    waitUntil(QStringLiteral("the item picker's rows"), [&] {
        // Looked up afresh at each check: another page on top, or none, gives null and the wait
        // goes on. When it ends, picker is the loaded page.
        picker = qobject_cast<ui::ItemPickerScreen*>(window.top());
        return picker && picker->isLoaded();
    });
    waitRowsShown(QStringLiteral("the item picker's rows"), picker, QStringLiteral("picker-list"));
    return picker;
}

void searchPicker(Window& window)
{
    auto* picker = topAs<ui::ItemPickerScreen>(window);
    QWidget* search = waitShown(picker, QStringLiteral("picker-search"));
    typeInto(search, QStringLiteral("glock model 1"));
    // Gives the list a moment to follow the search before the keys are erased. The picker stays
    // open for pickOneForSale.
    runFor(50);
    eraseKeys(search);
}

void pickOneForSale(Window& window)
{
    auto* picker = topAs<ui::ItemPickerScreen>(window);
    auto* view = qobject_cast<QListView*>(waitShown(picker, QStringLiteral("picker-list")));
    if (!view)
        throw SweepStepFailed("the picker shows no list");
    QModelIndex row;
    // Takes the first row that carries data under Qt::UserRole + 1, passing over rows that have
    // none. If row 0 has none and row 1 has some, i = 1 sets row and the loop ends before i = 2.
    for (int i = 0; i < view->model()->rowCount() && !row.isValid(); ++i)
        if (view->model()->index(i, 0).data(Qt::UserRole + 1).isValid())
            row = view->model()->index(i, 0);
    if (!row.isValid())
        throw SweepStepFailed("the picker has no item row");
    tapIndex(view, row);
    waitTop(window, QStringLiteral("bill-of-sale-screen"));
}

void estatePick(Window& window)
{
    QWidget* page = window.openAdminEntry(QStringLiteral("admin-estate"), QStringLiteral("estate-screen"));
    click(page, QStringLiteral("estate-report"));
    click(window.root, QStringLiteral("estate-confirm-yes"));
    waitShown(window.root, QStringLiteral("estate-pick"));
    // The dialog opens at once and waits for the gathered items.
    waitRowsShown(QStringLiteral("the packet's items"), window.root, QStringLiteral("estate-pick-list"));
    // Cancelled, so this step covers the gathering and listing of items only; estatePacket is the
    // step that makes a packet.
    click(window.root, QStringLiteral("estate-pick-cancel"));
    waitUntil(QStringLiteral("the pick dialog closed"), [&] { return !findShown(window.root, QStringLiteral("estate-pick")); });
}

void openTrust(Window& window)
{
    QWidget* trusts = waitTop(window, QStringLiteral("trusts-screen"));
    click(trusts, QStringLiteral("trust-") + window.trustId);
    waitTop(window, QStringLiteral("trust-edit-screen"));
    // The wait above goes by object name; the cast gives the type whose isLoaded and itemsView are
    // needed below.
    auto* page = topAs<ui::TrustEditScreen>(window);
    // The items are painted rows of one view: the page is loaded once they are read.
    waitUntil(QStringLiteral("the trust's items"), [&] { return page->isLoaded(); });
    waitRowsShown(QStringLiteral("the trust's items"), page->itemsView());
}

void exportFirearms(Window& window)
{
    click(window.root, QStringLiteral("export-firearm"));
    QWidget* sheet = waitShown(window.root, QStringLiteral("csv-delivery-sheet"));
    // Pressed on the sheet itself, which has to be gone before the step ends, as the import
    // preview comes next.
    press(Qt::Key_Escape, sheet);
    waitUntil(QStringLiteral("the file's sheet closed"),
              [&] { return !findShown(window.root, QStringLiteral("csv-delivery-sheet")); });
}

void importPreview(Window& window)
{
    services::csv::CsvRows rows;
    // Values follow the order of the column names passed below: make, model, serial number,
    // caliber. Makers repeat every 40 rows while models and serials are unique: i = 41 gives
    // "Maker 1", "Imported 41" and "IMPORTED-41".
    for (int i = 0; i < 500; ++i)
        rows.append({QStringLiteral("Maker %1").arg(i % 40), QStringLiteral("Imported %1").arg(i),
                     QStringLiteral("IMPORTED-%1").arg(i), QStringLiteral("9mm")});
    const models::TableItemKind& kind = models::firearmKind();
    // The existing records, deleted ones included, are read in full before the screen is made, so
    // this read counts in the step's time.
    data::RecordList existing = finished(kind.repo(*window.view->state().db()).getAllIncludingDeleted());
    // The screen is built from rows in memory, so no file is chosen or parsed in this step.
    auto* screen = new ui::CsvImportScreen(kind, QStringLiteral("sweep.csv"), {"Make", "Model", "Serial Number", "Caliber"},
                                           rows, std::move(existing), window.view->state().clock());
    (void)window.navigator()->push(screen);
    waitPainted(QStringLiteral("the import's preview"), screen, [&] { return !screen->isPlanning(); });
}

Step adminPage(const QString& screen, const QString& key, const QString& page)
{
    // key and page are captured by value because the step runs long after this call has returned
    // and its arguments are gone. Fields after run keep their defaults: a late watch of 2'000 ms
    // and no limit of its own.
    return {screen, "open and close", [key, page](Window& w) {
                w.openAdminEntry(key, page);
                runFor(200);
                w.back();
            }};
}

} // namespace bench::sweep
