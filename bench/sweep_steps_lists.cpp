// The steps of the item lists: opened from their tiles, searched, every tab, and each bulk action
// over every row with its undo.

#include "app/app_state.h"
#include "app/app_view.h"
#include "app/data/app_database.h"
#include "app/data/statement.h"
#include "app/data/tables/cleaning_logs.h"
#include "app/models/home_layout.h"
#include "app/models/item_kind.h"
#include "app/ui/screens/item_list/item_list_model.h"
#include "app/ui/screens/item_list/item_list_screen.h"
#include "app/ui/screens/item_list/list_bulk_actions.h"
#include "app/ui/shell/oxvale_app.h"
#include "bench/sweep_driver.h"
#include "bench/sweep_step_actions.h"
#include "bench/sweep_step_helpers.h"
#include "bench/task_result.h"

#include <QAbstractButton>
#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QRegularExpression>
#include <QTabBar>
#include <QTest>

#include <cstdio>

namespace bench::sweep {

namespace {

QString sectionOf(const models::TableItemKind& kind)
{
    for (const models::HomeSection& section : models::HomeLayout::standard().sections)
        if (section.kindId == kind.id())
            return section.id;
    throw SweepStepFailed("the standard home has no tile of a kind");
}

ui::ItemListScreen* list(Window& window)
{
    return topAs<ui::ItemListScreen>(window);
}

} // namespace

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

void lockAndUnlock(Window& window)
{
    window.backHome();
    window.view->state().lock();
    waitUntil(QStringLiteral("the lock screen"), [&] { return window.root->screen() == ui::OxvaleApp::Screen::locked; });
    runFor(200);
    enterPin(window);
}

namespace {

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

} // namespace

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

} // namespace bench::sweep
