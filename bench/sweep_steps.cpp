#include "bench/sweep_steps.h"

#include "app/app_state.h"
#include "app/app_view.h"
#include "app/data/app_database.h"
#include "app/data/statement.h"
#include "app/data/tables/cleaning_logs.h"
#include "app/models/home_layout.h"
#include "app/models/item_kind.h"
#include "app/ui/screens/csv/csv_import_screen.h"
#include "app/ui/screens/estate/estate_packet_screen.h"
#include "app/ui/screens/home/home_grid.h"
#include "app/ui/screens/home/notifications_screen.h"
#include "app/ui/screens/item_list/item_list_model.h"
#include "app/ui/screens/item_list/item_list_screen.h"
#include "app/ui/screens/item_list/list_bulk_actions.h"
#include "app/ui/screens/items/item_detail_screen.h"
#include "app/ui/screens/picker/item_picker_screen.h"
#include "app/ui/screens/reports/ad_ledger_list.h"
#include "app/ui/screens/trusts/trust_edit_screen.h"
#include "app/ui/shell/navigator.h"
#include "app/ui/shell/oxvale_app.h"
#include "app/ui/widgets/rows_view.h"
#include "app/ui/widgets/suggest_field.h"
#include "bench/sweep_driver.h"
#include "bench/sweep_files.h"
#include "bench/task_result.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPdfDocument>
#include <QPdfView>
#include <QPointer>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTabBar>
#include <QTest>

#include <cstdio>

namespace bench::sweep {

namespace {

template <class Screen>
Screen* topAs(const Window& window)
{
    auto* screen = qobject_cast<Screen*>(window.top());
    if (!screen)
        throw SweepStepFailed(std::string("the page on top is not the expected one but ") +
                              (window.top() ? window.top()->metaObject()->className() : "none"));
    return screen;
}

// Waits until a page of that object name is on top.
QWidget* waitTop(const Window& window, const QString& name)
{
    waitUntil(QStringLiteral("the page ") + name, [&] { return window.top() && window.top()->objectName() == name; });
    return window.top();
}

// Waits until a page of that object name is on top and painted, as a step that opens it ends.
QWidget* waitTopShown(const Window& window, const QString& name)
{
    QWidget* page = waitTop(window, name);
    waitPainted(QStringLiteral("the page ") + name, page, [] { return true; });
    return page;
}

QString sectionOf(const models::TableItemKind& kind)
{
    for (const models::HomeSection& section : models::HomeLayout::standard().sections)
        if (section.kindId == kind.id())
            return section.id;
    throw SweepStepFailed("the standard home has no tile of a kind");
}

// Clicks the row of the index in a list view, where a person would.
void tapIndex(QListView* view, const QModelIndex& index)
{
    view->scrollTo(index);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, view->visualRect(index).center());
}

// --- Home ------------------------------------------------------------------------------------

// Types the PIN on the lock screen and waits until the program is unlocked.
void enterPin(Window& window)
{
    QWidget* field = waitShown(window.root, QStringLiteral("pinEdit"));
    typeInto(field, window.pin);
    press(Qt::Key_Return, field);
    waitUntil(QStringLiteral("the unlocked program"), [&] { return window.root->screen() == ui::OxvaleApp::Screen::unlocked; });
}

void unlock(Window& window)
{
    enterPin(window);
    auto* notifications = window.root->findChild<ui::NotificationsScreen*>(QStringLiteral("notifications-screen"));
    waitUntil(QStringLiteral("the notifications tab's list"), [&] { return notifications && notifications->hasPair(); });
}

void tiles(Window& window)
{
    window.homeTab(QStringLiteral("collection"));
    auto* grid = window.root->findChild<ui::HomeGrid*>();
    if (!grid)
        throw SweepStepFailed("the home grid is not built");
    waitUntil(QStringLiteral("every tile's count"), [&] {
        for (const models::HomeSection& section : models::HomeLayout::standard().sections)
            if (!grid->countOf(section.id))
                return false;
        return true;
    });
}

void notificationsTab(Window& window)
{
    window.homeTab(QStringLiteral("notifications"));
    auto* notifications = window.root->findChild<ui::NotificationsScreen*>(QStringLiteral("notifications-screen"));
    waitPainted(QStringLiteral("the notifications list"), notifications,
                [&] { return notifications->hasPair() && notifications->isVisible(); });
}

void notificationMarkCleaned(Window& window)
{
    auto* notifications = window.root->findChild<ui::NotificationsScreen*>(QStringLiteral("notifications-screen"));
    auto counted = std::make_shared<int>(-1);
    const QMetaObject::Connection counting = QObject::connect(
        notifications, &ui::NotificationsScreen::attentionCounted, notifications, [counted](int count) { *counted = count; });
    const auto disconnect = qScopeGuard([&counting] { QObject::disconnect(counting); });
    QWidget* button = nullptr;
    waitUntil(QStringLiteral("a Mark cleaned button on a notification"),
              [&] { return (button = findShownPrefixed(notifications, QStringLiteral("mark-cleaned-"))) != nullptr; });
    const QString name = button->objectName();
    click(notifications, name);
    waitUntil(QStringLiteral("the notification gone"), [&] { return *counted >= 0 && !findShown(notifications, name); });
}

void adminTab(Window& window)
{
    window.homeTab(QStringLiteral("admin"));
    waitShown(window.root, QStringLiteral("admin-screen"));
}

void editTiles(Window& window)
{
    window.homeTab(QStringLiteral("collection"));
    click(window.root, QStringLiteral("edit-home"));
    click(window.root, QStringLiteral("home-done"));
    waitShown(window.root, QStringLiteral("edit-home"));
}

void settings(Window& window)
{
    window.homeTab(QStringLiteral("collection"));
    click(window.root, QStringLiteral("home-settings"));
    waitTop(window, QStringLiteral("settings-screen"));
}

// --- Item lists --------------------------------------------------------------------------------

ui::ItemListScreen* list(Window& window)
{
    return topAs<ui::ItemListScreen>(window);
}

void openList(Window& window, const models::TableItemKind& kind)
{
    window.homeTab(QStringLiteral("collection"));
    QWidget* tile = waitShown(window.root, QStringLiteral("home-cell-") + sectionOf(kind));
    tap(tile);
    const QString rows = QStringLiteral("the rows of the list of ") + kind.plural().toLower();
    ui::ItemListScreen* screen = nullptr;
    waitUntil(rows, [&] {
        screen = qobject_cast<ui::ItemListScreen*>(window.top());
        return screen && screen->isLoaded();
    });
    waitRowsShown(rows, screen->listView());
}

// Locks the program and unlocks it again, as a person coming back to it does; the list is then
// opened at once.
void lockAndUnlock(Window& window)
{
    window.backHome();
    window.view->state().lock();
    waitUntil(QStringLiteral("the lock screen"), [&] { return window.root->screen() == ui::OxvaleApp::Screen::locked; });
    runFor(200);
    enterPin(window);
}

void searchList(Window& window, const QString& words)
{
    ui::ItemListScreen* screen = list(window);
    typeInto(screen->searchField(), words);
    runFor(50);
    eraseKeys(screen->searchField());
    waitUntil(QStringLiteral("every row back"), [&] { return screen->model()->rowCount() > 0; });
}

void everyTab(Window& window)
{
    ui::ItemListScreen* screen = list(window);
    QTabBar* tabs = screen->tabBar();
    for (int i = 1; i < tabs->count(); ++i) {
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(i).center());
        runFor(30);
    }
    if (tabs->count() > 0)
        QTest::mouseClick(tabs, Qt::LeftButton, Qt::NoModifier, tabs->tabRect(0).center());
    runFor(30);
}

// Starts selecting with a Ctrl+click on the first row, as a person does before the Actions menu
// shows.
void selectFirstRow(ui::ItemListScreen* screen)
{
    QListView* view = screen->listView();
    const QModelIndex first = view->model()->index(0, 0);
    view->scrollTo(first);
    QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::ControlModifier, view->visualRect(first).center());
    waitUntil(QStringLiteral("the first row selected"), [&] { return screen->selecting(); });
}

void selectAll(Window& window)
{
    ui::ItemListScreen* screen = list(window);
    selectFirstRow(screen);
    pickMenuEntry(screen, QStringLiteral("select-all"));
    waitUntil(QStringLiteral("every row selected"),
              [&] { return screen->selection().size() >= screen->model()->rowCount(); });
}

void unselectAll(Window& window)
{
    ui::ItemListScreen* screen = list(window);
    pickMenuEntry(screen, QStringLiteral("select-all"));
    waitUntil(QStringLiteral("no row selected"), [&] { return screen->selection().isEmpty(); });
}

// How long a bulk job over thousands of items is left to run before the sweep presses its
// Cancel, as a person who will not wait minutes does: marking cleaned and its undo write one
// durable transaction per item.
constexpr int kBulkRunMs = 10'000;
// What the watches after a bulk action may take of its undo window: the undo step comes after
// them and needs the window still open.
constexpr int kUndoQuietMs = int(ui::BulkActions::undoWindow.count()) - 5'000;

QWidget* findShownAnywhere(const QString& name)
{
    for (QWidget* window : QApplication::topLevelWidgets())
        if (QWidget* found = findShown(window, name))
            return found;
    return nullptr;
}

// The items done that the bulk job's progress dialog shows ("1,234 of 30,000 firearms"); -1 when
// it shows none.
int progressShown()
{
    auto* count = qobject_cast<QLabel*>(findShownAnywhere(QStringLiteral("bulk-progress-count")));
    if (!count)
        return -1;
    static const QRegularExpression done(QStringLiteral("^(\\S+) of "));
    const QRegularExpressionMatch match = done.match(count->text());
    if (!match.hasMatch())
        return -1;
    bool number = false;
    const int shown = match.captured(1).remove(QRegularExpression(QStringLiteral("\\D"))).toInt(&number);
    return number ? shown : -1;
}

// The cleaning log's live rows: one more for each item marked cleaned, one fewer for each undone.
qint64 liveCleaningLogs(const Window& window)
{
    const QString table = data::cleaningLogsTable().sqlName();
    return finished(window.view->state().db()->run([table](data::Connection& connection) {
        data::Statement count =
            connection.prepare(QStringLiteral("SELECT COUNT(*) FROM \"%1\" WHERE \"deleted\" = 0").arg(table));
        return count.step() ? count.int64(0) : qint64(-1);
    }));
}

// Presses the Cancel of the list's bulk job once its progress dialog shows (a job without one is
// waited for) and waits until the job has stopped.
void cancelBulk(ui::ItemListScreen* screen)
{
    QAbstractButton* cancel = nullptr;
    waitUntil(QStringLiteral("the progress dialog's Cancel"), [&] {
        cancel = qobject_cast<QAbstractButton*>(findShownAnywhere(QStringLiteral("bulk-progress-cancel")));
        return !screen->isBusy() || cancel;
    });
    if (screen->isBusy() && cancel)
        cancel->click();
    waitUntil(QStringLiteral("the bulk job stopped"), [&] { return !screen->isBusy(); });
}

// Lets the list's bulk job (one that goes item by item) run until it ends, or for runMs: one
// still running then is cancelled and waited for until it has stopped. One that ran a few
// seconds must have shown its progress dialog advancing. Gives whether it was cancelled. Throws
// when the dialog did not show or did not advance; the job may then still run, for stopJob.
bool runOrCancelBulk(ui::ItemListScreen* screen, const QString& what, int runMs)
{
    QElapsedTimer clock;
    clock.start();
    int first = -1;
    int latest = -1;
    waitUntil(what + QStringLiteral(" ending or running its time"), [&] {
        if (!screen->isBusy())
            return true;
        if (const int shown = progressShown(); shown >= 0) {
            latest = shown;
            if (first < 0)
                first = shown;
        }
        return clock.elapsed() >= runMs;
    });
    const qint64 ran = clock.elapsed();
    const bool running = screen->isBusy();
    if (running || ran >= 3'000) {
        if (latest < 0)
            throw SweepStepFailed(
                QStringLiteral("%1 showed no progress in %2 s").arg(what).arg(ran / 1000).toStdString());
        if (latest <= first)
            throw SweepStepFailed(QStringLiteral("%1's progress stayed at %2 for %3 s")
                                      .arg(what)
                                      .arg(latest)
                                      .arg(ran / 1000)
                                      .toStdString());
    }
    if (!running)
        return false;
    cancelBulk(screen);
    return true;
}

// Checks that nothing is written to the cleaning log once the job has stopped; its count.
qint64 logsSettled(const Window& window, const QString& what)
{
    const qint64 stopped = liveCleaningLogs(window);
    runFor(500);
    if (liveCleaningLogs(window) != stopped)
        throw SweepStepFailed((what + QStringLiteral(" wrote on after it had stopped")).toStdString());
    return stopped;
}

void selectAllAndPick(ui::ItemListScreen* screen, const QString& entry)
{
    selectFirstRow(screen);
    pickMenuEntry(screen, QStringLiteral("select-all"));
    waitUntil(QStringLiteral("every row selected"), [&] { return screen->selection().size() >= screen->model()->rowCount(); });
    pickMenuEntry(screen, entry);
}

// Marks every row of the list cleaned as a person with thousands of them does: starts it, lets
// it run a while with its progress showing, presses Cancel, and waits until the job has stopped
// and the undo offered holds every item it marked.
void bulkClean(Window& window)
{
    ui::ItemListScreen* screen = list(window);
    const qint64 before = liveCleaningLogs(window);
    const int rows = screen->model()->rowCount();
    selectAllAndPick(screen, QStringLiteral("bulk-clean"));
    const bool cancelled = runOrCancelBulk(screen, QStringLiteral("marking cleaned"), kBulkRunMs);
    waitUntil(QStringLiteral("the undo offered"), [&] { return screen->undoState() && !screen->isBusy(); });
    const qint64 marked = logsSettled(window, QStringLiteral("marking cleaned")) - before;
    const qint64 offered = qint64(screen->undoState()->cleaned.size());
    if (offered != marked)
        throw SweepStepFailed(QStringLiteral("the undo offered holds %1 items where %2 were marked cleaned")
                                  .arg(offered)
                                  .arg(marked)
                                  .toStdString());
    std::fprintf(stderr, "  marked %lld of %d cleaned%s\n", static_cast<long long>(marked), rows,
                 cancelled ? " before Cancel" : "");
}

void undoBulkClean(Window& window)
{
    ui::ItemListScreen* screen = list(window);
    const qint64 before = liveCleaningLogs(window);
    const qint64 offered = screen->undoState() ? qint64(screen->undoState()->cleaned.size()) : 0;
    click(screen, QStringLiteral("undo"));
    // The undo takes back only what ran before Cancel, so it is let run to its end unless that takes
    // far longer than the marking did.
    const bool cancelled = runOrCancelBulk(screen, QStringLiteral("the undo"), 6 * kBulkRunMs);
    waitUntil(QStringLiteral("the undo done"), [&] { return !screen->undoState() && !screen->isBusy(); });
    const qint64 undone = before - logsSettled(window, QStringLiteral("the undo"));
    if (!cancelled && undone != offered)
        throw SweepStepFailed(
            QStringLiteral("the undo took back %1 of %2 items").arg(undone).arg(offered).toStdString());
    std::fprintf(stderr, "  undid %lld of %lld%s\n", static_cast<long long>(undone), static_cast<long long>(offered),
                 cancelled ? " before Cancel" : "");
}

// Runs the bulk action on every row of the list (selected first) until its undo is offered.
void bulkAction(Window& window, const QString& entry, const QString& confirm)
{
    ui::ItemListScreen* screen = list(window);
    selectAllAndPick(screen, entry);
    if (entry == QLatin1String("bulk-set-type")) {
        QAbstractButton* chip = nullptr;
        waitUntil(QStringLiteral("a type in the set-type bar"), [&] {
            chip = qobject_cast<QAbstractButton*>(findShownPrefixed(screen, QStringLiteral("type-chip-")));
            return chip != nullptr;
        });
        chip->click();
    }
    if (!confirm.isEmpty())
        click(screen, confirm);
    waitUntil(QStringLiteral("the undo offered"), [&] { return screen->undoState() && !screen->isBusy(); });
}

void undoBulk(Window& window)
{
    ui::ItemListScreen* screen = list(window);
    click(screen, QStringLiteral("undo"));
    waitUntil(QStringLiteral("the undo done"), [&] { return !screen->undoState() && !screen->isBusy(); });
    waitUntil(QStringLiteral("the rows back"), [&] { return screen->model()->rowCount() > 0; });
}

void adjustLot(Window& window)
{
    ui::ItemListScreen* screen = list(window);
    QWidget* plus = nullptr;
    waitUntil(QStringLiteral("a lot's + button"),
              [&] { return (plus = findShownPrefixed(screen, QStringLiteral("ammo-plus-"))) != nullptr; });
    click(screen, plus->objectName());
    QWidget* amount = waitShown(window.root, QStringLiteral("ammo-adjust-amount"));
    typeInto(amount, QStringLiteral("50"));
    click(window.root, QStringLiteral("ammo-adjust-save"));
    waitUntil(QStringLiteral("the quantity panel closed"), [&] { return !findShown(window.root, QStringLiteral("ammo-adjust-panel")); });
}

void addStepsOfList(std::vector<Step>& steps, const models::TableItemKind& kind)
{
    const QString screen = QStringLiteral("list ") + kind.plural().toLower();
    const models::TableItemKind* k = &kind;
    const int late = kind.id() == models::firearmKind().id() ? 8'000 : 3'000;
    steps.push_back({screen, "open from its tile", [k](Window& w) { openList(w, *k); }, late});
    steps.push_back({screen, "type a search, erase it", [](Window& w) { searchList(w, QStringLiteral("smith model 12")); }});
    steps.push_back({screen, "every tab", everyTab});
    steps.push_back({screen, "select all", selectAll});
    steps.push_back({screen, "unselect all", unselectAll});
    // Each bulk action leaves its undo window open for the undo step after it.
    steps.push_back({screen, "select all, archive",
                     [](Window& w) { bulkAction(w, "bulk-archive", "confirm-archive"); }, 2'000, kUndoQuietMs});
    steps.push_back({screen, "undo the archive", undoBulk});
    steps.push_back({screen, "select all, delete", [](Window& w) { bulkAction(w, "bulk-delete", "confirm-delete"); },
                     2'000, kUndoQuietMs});
    steps.push_back({screen, "undo the delete", undoBulk});
    if (models::typeFieldOf(kind)) {
        steps.push_back({screen, "select all, set type",
                         [](Window& w) { bulkAction(w, "bulk-set-type", "confirm-type"); }, 2'000, kUndoQuietMs});
        steps.push_back({screen, "undo the type", undoBulk});
    }
    if (kind.tracksCleaning()) {
        steps.push_back({screen, "select all, mark cleaned", bulkClean, 2'000, kUndoQuietMs});
        steps.push_back({screen, "undo the cleaning", undoBulkClean});
    }
    if (kind.id() == models::ammoKind().id()) {
        // The box scan needs a camera, which this platform does not offer: the list shows no Scan box.
        steps.push_back({screen, "add to a lot's count", adjustLot});
    }
    steps.push_back({screen, "close", [](Window& w) { w.back(); }});
}

// --- Item page and form ------------------------------------------------------------------------

ui::ItemDetailScreen* openItem(Window& window, const QString& id)
{
    window.backHome();
    // As a row of the list opens it.
    (void)window.navigator()->push(new ui::ItemDetailScreen(window.view->state(), models::firearmKind(), id));
    auto* page = topAs<ui::ItemDetailScreen>(window);
    waitPainted(QStringLiteral("the item page"), page, [&] { return page->isLoaded(); });
    return page;
}

void markCleanedAndUndo(Window& window)
{
    auto* page = topAs<ui::ItemDetailScreen>(window);
    pickMenuEntry(page, QStringLiteral("item-clean"));
    click(page, QStringLiteral("undo-cleaned"));
    waitUntil(QStringLiteral("the cleaning undone"), [&] { return !findShown(page, QStringLiteral("undo-cleaned")); });
}

void archiveItem(Window& window)
{
    auto* page = topAs<ui::ItemDetailScreen>(window);
    pickMenuEntry(page, QStringLiteral("item-archive"));
    click(window.root, QStringLiteral("reason-Sold"));
    click(window.root, QStringLiteral("archive-confirm"));
    waitShown(page, QStringLiteral("restore-item"));
}

void restoreItem(Window& window)
{
    auto* page = topAs<ui::ItemDetailScreen>(window);
    click(page, QStringLiteral("restore-item"));
    waitUntil(QStringLiteral("the item restored"), [&] { return !findShown(page, QStringLiteral("archive-banner")); });
}

void openRoundLogEntry(Window& window)
{
    auto* page = topAs<ui::ItemDetailScreen>(window);
    click(page, QStringLiteral("add-rounds"));
    QWidget* entry = waitTop(window, QStringLiteral("round-log-entry"));
    waitUntil(QStringLiteral("the round log's lots"), [&] { return findShown(entry, QStringLiteral("round-log-dropdown-matching")); });
}

// Opens the drop-down of the lots of the firearm's calibre, types into its search and picks the
// first lot it shows.
void pickLot(Window& window)
{
    QWidget* entry = waitTop(window, QStringLiteral("round-log-entry"));
    // The lots of the firearm's calibre, or the others when it has none.
    QWidget* matching = waitShown(entry, QStringLiteral("round-log-source-matching"));
    const QString list = matching->isEnabled() ? QStringLiteral("matching") : QStringLiteral("other");
    click(entry, QStringLiteral("round-log-source-") + list);
    auto* lots = qobject_cast<QListView*>(waitShown(entry, QStringLiteral("round-log-source-list-") + list));
    if (!lots)
        throw SweepStepFailed("the lots' drop-down shows no list");
    QWidget* search = findShown(entry, QStringLiteral("round-log-source-search-") + list);
    if (search) {
        typeInto(search, QStringLiteral("fed"));
        eraseKeys(search);
    }
    waitUntil(QStringLiteral("a lot in the drop-down"), [&] { return lots->model()->rowCount() > 0; });
    tapIndex(lots, lots->model()->index(0, 0));
    waitUntil(QStringLiteral("the drop-down closed"),
              [&] { return !findShown(entry, QStringLiteral("round-log-source-list-") + list); });
}

void saveRounds(Window& window)
{
    QWidget* entry = waitTop(window, QStringLiteral("round-log-entry"));
    typeInto(waitShown(entry, QStringLiteral("round-log-rounds")), QStringLiteral("50"));
    for (int i = 0; i < 4; ++i)
        press(Qt::Key_Tab);
    click(entry, QStringLiteral("round-log-save"));
    waitUntil(QStringLiteral("back on the item page"), [&] { return qobject_cast<ui::ItemDetailScreen*>(window.top()); });
}

void photoViewer(Window& window)
{
    auto* page = topAs<ui::ItemDetailScreen>(window);
    // A thumbnail is named after its photo's id.
    static const QRegularExpression thumbName(QStringLiteral("^photo-[0-9a-f]{8}-"));
    QWidget* thumb = nullptr;
    waitUntil(QStringLiteral("a photo"), [&] {
        for (QWidget* child : page->findChildren<QWidget*>(thumbName))
            if (child->isVisible()) {
                thumb = child;
                return true;
            }
        return false;
    });
    tap(thumb);
    QWidget* viewer = waitTop(window, QStringLiteral("photo-viewer"));
    click(viewer, QStringLiteral("photo-next"));
    runFor(100);
    window.back();
}

void billOfSale(Window& window)
{
    auto* page = topAs<ui::ItemDetailScreen>(window);
    pickMenuEntry(page, QStringLiteral("item-bill-of-sale"));
    waitTop(window, QStringLiteral("bill-of-sale-screen"));
    window.back();
}

// Types into every suggestion field of the form on top: the start of a word and then the rest,
// key by key, as the list under the field follows.
void typeIntoSuggestions(Window& window, const QString& tag)
{
    QWidget* form = waitTop(window, QStringLiteral("item-form"));
    int typed = 0;
    for (auto* field : form->findChildren<ui::SuggestField*>()) {
        if (!field->isVisible())
            continue;
        QLineEdit* edit = field->lineEdit();
        if (!edit->isEnabled())
            continue;
        edit->selectAll();
        typeInto(edit, QStringLiteral("Sa ") + tag);
        // Escape closes a list still open; with none open it would leave the form.
        if (field->isOpen())
            press(Qt::Key_Escape, edit);
        ++typed;
    }
    if (typed == 0)
        throw SweepStepFailed("the form shows no suggestion field");
}

void tabThroughForm(Window& window)
{
    QWidget* form = waitTop(window, QStringLiteral("item-form"));
    QWidget* first = nullptr;
    for (QWidget* field : form->findChildren<QLineEdit*>())
        if (field->isVisible()) {
            first = field;
            break;
        }
    if (!first)
        throw SweepStepFailed("the form shows no text box");
    first->setFocus(Qt::TabFocusReason);
    runFor(15);
    const int fields = int(form->findChildren<QLineEdit*>().size());
    for (int i = 0; i < fields; ++i)
        press(Qt::Key_Tab);
}

void saveForm(Window& window)
{
    QWidget* form = waitTop(window, QStringLiteral("item-form"));
    QPointer<QWidget> open(form);
    click(form, QStringLiteral("save-item"));
    waitUntil(QStringLiteral("the form closed after its save"), [&] { return open.isNull() || window.top() != form; });
}

void newItemForm(Window& window)
{
    window.homeTab(QStringLiteral("collection"));
    click(window.root, QStringLiteral("home-add"));
    click(window.root, QStringLiteral("add-firearm"));
    waitTopShown(window, QStringLiteral("item-form"));
}

void editForm(Window& window)
{
    openItem(window, window.loggedId);
    click(window.top(), QStringLiteral("edit-item"));
    waitTopShown(window, QStringLiteral("item-form"));
}

// --- Admin pages --------------------------------------------------------------------------------

void openArchive(Window& window)
{
    QWidget* page = window.openAdminEntry(QStringLiteral("admin-archive"), QStringLiteral("archive-screen"));
    waitPainted(QStringLiteral("the archived items"), page, [&] {
        return findShownPrefixed(page, QStringLiteral("restore-")) || findShown(page, QStringLiteral("archive-empty"));
    });
}

void restoreFromArchive(Window& window)
{
    QWidget* page = waitTop(window, QStringLiteral("archive-screen"));
    QWidget* restore = findShownPrefixed(page, QStringLiteral("restore-"));
    if (!restore)
        throw SweepStepFailed("the archive shows nothing to restore");
    const QString name = restore->objectName();
    click(page, name);
    waitShown(page, QStringLiteral("archive-undo"));
}

void undoArchiveRestore(Window& window)
{
    QWidget* page = waitTop(window, QStringLiteral("archive-screen"));
    click(page, QStringLiteral("archive-undo"));
    waitUntil(QStringLiteral("the restore undone"), [&] { return !findShown(page, QStringLiteral("archive-undo")); });
}

ui::ItemPickerScreen* openPicker(Window& window, const QString& entry)
{
    window.backHome();
    window.homeTab(QStringLiteral("admin"));
    click(window.root, entry);
    ui::ItemPickerScreen* picker = nullptr;
    waitUntil(QStringLiteral("the item picker's rows"), [&] {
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
    click(window.root, QStringLiteral("estate-pick-cancel"));
    waitUntil(QStringLiteral("the pick dialog closed"), [&] { return !findShown(window.root, QStringLiteral("estate-pick")); });
}

void openTrust(Window& window)
{
    QWidget* trusts = waitTop(window, QStringLiteral("trusts-screen"));
    click(trusts, QStringLiteral("trust-") + window.trustId);
    waitTop(window, QStringLiteral("trust-edit-screen"));
    auto* page = topAs<ui::TrustEditScreen>(window);
    // The items are painted rows of one view: the page is loaded once they are read.
    waitUntil(QStringLiteral("the trust's items"), [&] { return page->isLoaded(); });
    waitRowsShown(QStringLiteral("the trust's items"), page->itemsView());
}

// A kind's every record read, named with its trust and written as a CSV file's text, until the
// sheet that saves or shares the file shows; Escape closes it.
void exportFirearms(Window& window)
{
    click(window.root, QStringLiteral("export-firearm"));
    QWidget* sheet = waitShown(window.root, QStringLiteral("csv-delivery-sheet"));
    press(Qt::Key_Escape, sheet);
    waitUntil(QStringLiteral("the file's sheet closed"),
              [&] { return !findShown(window.root, QStringLiteral("csv-delivery-sheet")); });
}

void importPreview(Window& window)
{
    services::csv::CsvRows rows;
    for (int i = 0; i < 500; ++i)
        rows.append({QStringLiteral("Maker %1").arg(i % 40), QStringLiteral("Imported %1").arg(i),
                     QStringLiteral("IMPORTED-%1").arg(i), QStringLiteral("9mm")});
    const models::TableItemKind& kind = models::firearmKind();
    data::RecordList existing = finished(kind.repo(*window.view->state().db()).getAllIncludingDeleted());
    auto* screen = new ui::CsvImportScreen(kind, QStringLiteral("sweep.csv"), {"Make", "Model", "Serial Number", "Caliber"},
                                           rows, std::move(existing), window.view->state().clock());
    (void)window.navigator()->push(screen);
    waitPainted(QStringLiteral("the import's preview"), screen, [&] { return !screen->isPlanning(); });
}

// --- Long jobs ---------------------------------------------------------------------------------

// How long each wait of a step that makes a report, a packet or opens a backup of thousands of
// items may take.
constexpr int kLongJobLimitMs = 600'000;

// The Cancel of a running job, as its progress shows it (a shown "Cancel" button named
// "<job>-cancel"); null when none shows.
QAbstractButton* shownJobCancel()
{
    for (QWidget* window : QApplication::topLevelWidgets())
        for (auto* button : window->findChildren<QAbstractButton*>())
            if (button->isVisible() && button->isEnabled() && button->objectName().endsWith(QLatin1String("-cancel")) &&
                button->text() == QLatin1String("Cancel"))
                return button;
    return nullptr;
}

// Whether a snack message says the text.
bool snackSays(const QString& text)
{
    for (QWidget* window : QApplication::topLevelWidgets())
        for (auto* message : window->findChildren<QLabel*>(QStringLiteral("snackMessage")))
            if (message->isVisible() && message->text() == text)
                return true;
    return false;
}

// Waits until the finished PDF's page is on top and its preview has drawn the document.
void waitPreview(const Window& window, const QString& what)
{
    QWidget* page = waitTop(window, QStringLiteral("pdf-output-screen"));
    auto* preview = qobject_cast<QPdfView*>(waitShown(page, QStringLiteral("pdf-preview")));
    if (!preview)
        throw SweepStepFailed("the PDF's page shows no preview");
    QPointer<QPdfView> alive(preview);
    waitPainted(what, preview, [&] {
        const QPdfDocument* document = alive ? alive->document() : nullptr;
        return document && document->status() == QPdfDocument::Status::Ready && document->pageCount() > 0;
    });
}

QWidget* openCollectionReport(Window& window)
{
    QWidget* page = window.openAdminEntry(QStringLiteral("admin-collection-report"), QStringLiteral("collection-report-screen"));
    click(page, QStringLiteral("create-collection-report"));
    return page;
}

void collectionReportPreview(Window& window)
{
    openCollectionReport(window);
    waitPreview(window, QStringLiteral("the collection report's preview"));
}

// Makes the collection report again and presses Cancel once its progress shows, then waits until
// the page takes its options again. A report made before any Cancel showed passes when it took
// under two seconds, as a short job need not offer one.
void collectionReportCancel(Window& window)
{
    QElapsedTimer clock;
    clock.start();
    QWidget* page = openCollectionReport(window);
    QAbstractButton* cancel = nullptr;
    waitUntil(QStringLiteral("the collection report's Cancel or its preview"), [&] {
        cancel = shownJobCancel();
        return cancel || (window.top() && window.top()->objectName() == QLatin1String("pdf-output-screen"));
    });
    if (!cancel) {
        if (clock.elapsed() > 2'000)
            throw SweepStepFailed(QStringLiteral("the collection report offered no Cancel in the %1 s it took")
                                      .arg(clock.elapsed() / 1000.0, 0, 'f', 1)
                                      .toStdString());
        return;
    }
    cancel->click();
    QPointer<QWidget> options(page);
    waitUntil(QStringLiteral("the collection report's options again after its Cancel"), [&] {
        QWidget* create = options ? findShown(options, QStringLiteral("create-collection-report")) : nullptr;
        return !shownJobCancel() && window.top() == options && create && create->isEnabled();
    });
}

// Makes the estate packet of every item whole: the items picked, the packet made, then saved.
void estatePacket(Window& window)
{
    QWidget* page = window.openAdminEntry(QStringLiteral("admin-estate"), QStringLiteral("estate-screen"));
    click(page, QStringLiteral("estate-report"));
    click(window.root, QStringLiteral("estate-confirm-yes"));
    waitRowsShown(QStringLiteral("the packet's items"), window.root, QStringLiteral("estate-pick-list"));
    click(window.root, QStringLiteral("estate-pick-continue"));
    // Files that could not be shown are listed first; the packet is saved all the same.
    waitUntil(QStringLiteral("the made packet"), [&] {
        if (findShown(window.root, QStringLiteral("estate-problems")))
            click(window.root, QStringLiteral("estate-problems-yes"));
        return window.top() && window.top()->objectName() == QLatin1String("estate-packet-screen");
    });
    QWidget* packet = waitTopShown(window, QStringLiteral("estate-packet-screen"));
    click(packet, QStringLiteral("estate-packet-save"));
    waitUntil(QStringLiteral("the saved packet"), [&] { return snackSays(ui::EstatePacketScreen::savedSentence); });
}

// Opens the admin entry and closes it again.
Step adminPage(const QString& screen, const QString& key, const QString& page)
{
    return {screen, "open and close", [key, page](Window& w) {
                w.openAdminEntry(key, page);
                runFor(200);
                w.back();
            }};
}

// Waits until the page on top is the backup page, the page of choices closed.
void waitBackupPageOnTop(const Window& window, const QString& what)
{
    waitUntil(what, [&] {
        QWidget* top = window.top();
        return top && top->objectName() == QLatin1String("backup-screen");
    });
}

} // namespace

QWidget* openBackupChoices(Window& window, const QString& password)
{
    QWidget* page = window.openAdminEntry(QStringLiteral("admin-backup-and-restore"), QStringLiteral("backup-screen"));
    click(page, QStringLiteral("open-backup"));
    click(waitShown(window.root, QStringLiteral("question-dialog")), QStringLiteral("question-confirm"));
    QWidget* field = waitShown(window.root, QStringLiteral("backup-password"));
    typeInto(field, password);
    press(Qt::Key_Return, field);
    waitUntil(QStringLiteral("the page of the backup's choices"), [&] {
        return window.top() && window.top()->objectName() == QLatin1String("restore-choice-screen");
    });
    QPointer<QWidget> choices(window.top());
    waitPainted(QStringLiteral("the backup's choices"), choices, [&] {
        if (auto* error = choices ? qobject_cast<QLabel*>(findShown(choices, QStringLiteral("restore-error"))) : nullptr)
            throw SweepStepFailed(("the backup could not be compared: " + error->text()).toStdString());
        return choices && findShown(choices, QStringLiteral("merge-counts")) != nullptr;
    });
    return choices;
}

void writeBackupUntilOffered(Window& window, const QString& password)
{
    QWidget* page = window.openAdminEntry(QStringLiteral("admin-backup-and-restore"), QStringLiteral("backup-screen"));
    click(page, QStringLiteral("create-backup"));
    typeInto(waitShown(window.root, QStringLiteral("backup-password")), password);
    typeInto(waitShown(window.root, QStringLiteral("backup-password-confirm")), password);
    click(window.root, QStringLiteral("backup-password-ok"));
    waitShown(window.root, QStringLiteral("backup-ready-sheet"));
}

void dismissBackupOffer(Window& window)
{
    press(Qt::Key_Escape, waitShown(window.root, QStringLiteral("backup-ready-sheet")));
    waitUntil(QStringLiteral("the offer closed"),
              [&] { return !findShown(window.root, QStringLiteral("backup-ready-sheet")); });
}

int deleteOneFirearmIn(Window& window, int every)
{
    return bench::finished(window.view->state().db()->run([every](data::Connection& connection) {
        connection.exec(QStringLiteral("UPDATE firearms SET deleted = 1, updated_at = strftime('%Y-%m-%dT%H:%M:%fZ', "
                                       "'now') WHERE deleted = 0 AND rowid % %1 = 0")
                            .arg(every));
        data::Statement changed = connection.prepare(QStringLiteral("SELECT changes()"));
        changed.step();
        return int(changed.int64(0));
    }));
}

void useBackupForAllDeleted(Window& window)
{
    click(window.top(), QStringLiteral("use-all-deleted-here"));
    waitUntil(QStringLiteral("\"Save merge\" enabled"), [&] {
        QWidget* save = findShown(window.top(), QStringLiteral("save-merge"));
        return save && save->isEnabled();
    });
}

void saveMergeUntilSaved(Window& window)
{
    click(window.top(), QStringLiteral("save-merge"));
    waitBackupPageOnTop(window, QStringLiteral("the merge saved"));
}

void replaceCollectionUntilReplaced(Window& window)
{
    click(window.top(), QStringLiteral("replace-collection"));
    click(waitShown(window.root, QStringLiteral("question-dialog")), QStringLiteral("question-confirm"));
    waitBackupPageOnTop(window, QStringLiteral("the collection replaced"));
}

QString stopJob(const Window& window)
{
    try {
        auto* screen = qobject_cast<ui::ItemListScreen*>(window.top());
        if (!screen || !screen->isBusy())
            return {};
        cancelBulk(screen);
        return QStringLiteral("its job was stopped");
    } catch (const std::exception& error) {
        return QStringLiteral("its job could not be stopped: ") + QString::fromLocal8Bit(error.what());
    }
}

ui::Navigator* Window::navigator() const
{
    ui::Navigator* navigator = root->navigator();
    if (!navigator)
        throw SweepStepFailed("the navigator is not mounted");
    return navigator;
}

QWidget* Window::top() const
{
    return navigator()->currentPage();
}

void Window::backHome() const
{
    ui::Navigator* pages = navigator();
    // Modal panels (dialogs, sheets) left open go with Escape first.
    for (int i = 0; i < 3 && QApplication::activeModalWidget(); ++i)
        press(Qt::Key_Escape);
    if (pages->depth() > 1) {
        pages->popToFirst();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    runFor(20);
}

void Window::back() const
{
    QPointer<QWidget> page = top();
    ui::Navigator* pages = navigator();
    if (pages->depth() <= 1)
        throw SweepStepFailed("there is no page to close");
    pages->pop();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    waitUntil(QStringLiteral("the page gone"), [&] { return page.isNull(); });
}

void Window::homeTab(const QString& name) const
{
    if (navigator()->depth() > 1)
        backHome();
    click(root, QStringLiteral("home-tab-") + name);
    runFor(20);
}

QWidget* Window::openAdminEntry(const QString& key, const QString& page) const
{
    backHome();
    homeTab(QStringLiteral("admin"));
    click(root, key);
    return waitTopShown(*this, page);
}

std::vector<Step> sweepSteps()
{
    std::vector<Step> steps;
    steps.push_back({"start", "unlock", unlock, 8'000});
    steps.push_back({"home", "collection tab's tiles", tiles});
    steps.push_back({"home", "notifications tab", notificationsTab});
    steps.push_back({"home", "mark cleaned from a notification", notificationMarkCleaned});
    steps.push_back({"home", "admin tab", adminTab});
    steps.push_back({"home", "edit the tiles, done", editTiles});
    for (const models::TableItemKind* kind : {&models::firearmKind(), &models::suppressorKind(), &models::bowKind(),
                                              &models::accessoryKind(), &models::ammoKind()})
        addStepsOfList(steps, *kind);
    // The first opening after an unlock, while what the unlock started still runs.
    steps.push_back({"after an unlock", "the firearms opened at once after an unlock",
                     [](Window& w) { openList(w, models::firearmKind()); }, 8'000});
    steps.back().prepare = lockAndUnlock;
    steps.push_back({"after an unlock", "close the list", [](Window& w) { w.back(); }});

    steps.push_back({"item page", "open a firearm with a long round log", [](Window& w) { openItem(w, w.loggedId); }});
    steps.push_back({"item page", "mark cleaned, undo", markCleanedAndUndo});
    steps.push_back({"item page", "archive", archiveItem});
    steps.push_back({"item page", "restore", restoreItem});
    steps.push_back({"item page", "round log entry: open", openRoundLogEntry});
    steps.push_back({"item page", "round log entry: pick a lot from the drop-down", pickLot});
    steps.push_back({"item page", "round log entry: type the rounds, save", saveRounds});
    steps.push_back({"item page", "bill of sale", billOfSale});
    steps.push_back({"photos", "open a firearm with photos", [](Window& w) { openItem(w, w.photographedId); }});
    steps.push_back({"photos", "photo viewer, next photo", photoViewer});

    steps.push_back({"item form", "new firearm from the Add button", newItemForm});
    steps.push_back({"item form", "type into every suggestion field", [](Window& w) { typeIntoSuggestions(w, "new"); }});
    steps.push_back({"item form", "Tab through every field", tabThroughForm});
    steps.push_back({"item form", "save the new firearm", saveForm, 8'000});
    steps.push_back({"item form", "edit a firearm", editForm});
    steps.push_back({"item form", "type into every suggestion field (edit)", [](Window& w) { typeIntoSuggestions(w, "edited"); }});
    steps.push_back({"item form", "save the edit", saveForm, 8'000});

    steps.push_back({"archive", "open", openArchive});
    steps.push_back({"archive", "restore one", restoreFromArchive});
    steps.push_back({"archive", "undo the restore", undoArchiveRestore});

    steps.push_back({"pickers", "bill of sale: item picker", [](Window& w) { openPicker(w, "admin-bill-of-sale"); }});
    steps.push_back({"pickers", "item picker: type a search, erase it", searchPicker});
    steps.push_back({"pickers", "item picker: pick one, bill of sale opens", pickOneForSale});
    steps.push_back({"pickers", "item sheet: item picker", [](Window& w) { openPicker(w, "admin-item-sheet"); }});
    steps.push_back({"pickers", "estate: pick dialog", estatePick});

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
    steps.back().limitMs = kLongJobLimitMs;
    steps.push_back({"backup", "close the backup's choices", [](Window& w) { w.back(); }});
    steps.push_back({"backup", "create a backup until it is offered, the offer dismissed", [](Window& w) {
                         writeBackupUntilOffered(w, kBackupPassword);
                         dismissBackupOffer(w);
                     }, 3'000});
    steps.back().limitMs = kLongJobLimitMs;
    // One in ten firearms deleted since the backup: as many choices, under one heading. Using the
    // backup for all of them brings the collection back as it was.
    steps.push_back({"backup", "merge: one in ten firearms deleted here, choices shown",
                     [](Window& w) { openBackupChoices(w, kBackupPassword); }, 3'000});
    steps.back().prepare = [](Window& w) {
        if (deleteOneFirearmIn(w, 10) == 0)
            throw SweepStepFailed("no firearm to delete");
        runFor(2'000);
    };
    steps.back().limitMs = kLongJobLimitMs;
    steps.push_back({"backup", "merge: Use the backup for all", useBackupForAllDeleted});
    steps.push_back({"backup", "merge: Save merge, until saved", saveMergeUntilSaved, 3'000});
    steps.back().limitMs = kLongJobLimitMs;
    // The collection put back as the backup holds it, which the sweep's later steps find as they
    // found it at the start.
    steps.push_back({"backup", "replace the collection, until replaced", replaceCollectionUntilReplaced, 3'000});
    steps.back().prepare = [](Window& w) { openBackupChoices(w, kBackupPassword); };
    steps.back().limitMs = kLongJobLimitMs;

    steps.push_back({"csv", "open", [](Window& w) { w.openAdminEntry("admin-csv-import-and-export", "csv-screen"); }});
    steps.push_back({"csv", "export the firearms until the file's sheet shows", exportFirearms});
    steps.push_back({"csv", "import preview of 500 rows", importPreview});

    steps.push_back(adminPage("reports", "admin-collection-report", "collection-report-screen"));
    steps.back().action = "collection report: open, close";
    steps.push_back(adminPage("reports", "admin-archive-report", "archive-report-screen"));
    steps.back().action = "archive report: open, close";
    steps.push_back(adminPage("reports", "admin-nfa-report", "nfa-report-screen"));
    steps.back().action = "NFA report: open, close";
    steps.push_back(adminPage("reports", "admin-ammo-log", "ammo-log-screen"));
    steps.back().action = "ammo log: open, close";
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
    for (const Step& step : sweepSteps())
        if (!screens.contains(step.screen))
            screens << step.screen;
    return screens;
}

} // namespace bench::sweep
