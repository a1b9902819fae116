/*
 * Builds the lists of reports, records and data tools offered as entries, and runs the one that is
 * chosen. An entry carries its texts and icon together with an opener, a function that gets a
 * widget and returns a coroutine. Most openers push one page; those for item sheets and bills of
 * sale run the item picker first and hand its choice on. The openers find the navigator through
 * the widget they are given, and where they need that widget after a wait they hold it in a
 * QPointer, as it may be deleted meanwhile.
 */
#include "app/ui/screens/home/admin_entries.h"

#include "app/app_state.h"
#include "app/reports/bill_of_sale.h"
#include "app/ui/screens/ammo/ammo_log_screen.h"
#include "app/ui/screens/archive/archive_screen.h"
#include "app/ui/screens/backup/backup_screen.h"
#include "app/ui/screens/csv/csv_screen.h"
#include "app/ui/screens/estate/estate_screen.h"
#include "app/ui/screens/menus/menu_editor_screen.h"
#include "app/ui/screens/picker/item_picker_screen.h"
#include "app/ui/screens/reports/ad_ledger_screen.h"
#include "app/ui/screens/reports/archive_report_screen.h"
#include "app/ui/screens/reports/collection_report_screen.h"
#include "app/ui/screens/reports/nfa_report_screen.h"
#include "app/ui/screens/sale/bill_of_sale_screen.h"
#include "app/ui/screens/sale/item_sheet_screen.h"
#include "app/ui/shell/navigator.h"
#include "app/util/value_format.h"

#include <QCoroFuture>
#include <QRegularExpression>

#include <type_traits>

namespace ui {

namespace {

// Pushes a new page of the screen (given the application state when it takes one) and completes
// when it has been closed.
template <class Screen>
std::function<QCoro::Task<>(QWidget*)> push()
{
    // The lambda captures nothing, and must stay so: a coroutine reads captures from the lambda
    // object, which may be gone after a wait, while the parameter is copied into the coroutine's
    // own frame.
    return [](QWidget* context) -> QCoro::Task<> {
        Navigator* navigator = Navigator::of(context);
        if (!navigator)
            co_return;
        QWidget* page = nullptr;
        // Chosen at compile time, so a screen needs only one of the two constructors.
        // EstateScreen, for example, takes an optional parent widget and no AppState, and so is
        // made by the plain branch.
        if constexpr (std::is_constructible_v<Screen, AppState&>) {
            AppState* state = AppState::of(context);
            if (!state)
                co_return;
            page = new Screen(*state);
        } else {
            page = new Screen;
        }
        // The context is not used after this wait, so it needs no QPointer here.
        QFuture<QVariant> closed = navigator->push(page);
        co_await closed;
    };
}

// Opens the item picker and completes with the items chosen, in the picker's order; empty when
// it was left without a choice or the tab is gone.
QCoro::Task<QList<PickedItem>> pickItems(QWidget* context, QString title, std::vector<const models::ItemKind*> kinds,
                                         QString donePrefix)
{
    QPointer<QWidget> tab(context);
    Navigator* navigator = Navigator::of(context);
    if (!navigator)
        co_return QList<PickedItem>{};
    // The prefix comes with an open bracket that is closed here: "Create sheets (" with three
    // items chosen gives "Create sheets (3)".
    QFuture<QVariant> picking = navigator->push(new ItemPickerScreen(
        std::move(title), std::move(kinds),
        [donePrefix](int count) { return donePrefix + formatInt(count) + u')'; }));
    const QVariant picked = co_await picking;
    // An answer that holds no item list counts as no choice, so callers need to test only for an
    // empty list.
    if (!tab || !picked.canConvert<QList<PickedItem>>())
        co_return QList<PickedItem>{};
    co_return picked.value<QList<PickedItem>>();
}

QCoro::Task<> openItemSheets(QWidget* context)
{
    QPointer<QWidget> tab(context);
    QCoro::Task<QList<PickedItem>> picking = pickItems(context, QStringLiteral("Item Sheet: choose items"),
                                                       itemReportKinds(), QStringLiteral("Create sheets ("));
    const QList<PickedItem> picked = co_await std::move(picking);
    // The tab is tested again because an empty list and a deleted tab both end the job, and the
    // next step needs a live widget.
    if (!tab || picked.isEmpty())
        co_return;
    QCoro::Task<> showing = createItemSheets(tab, picked);
    co_await std::move(showing);
}

QCoro::Task<> openBillOfSaleForPicks(QWidget* context)
{
    QPointer<QWidget> tab(context);
    // Copied into the vector type that pickItems takes. Both calls must refer to the same
    // container, since iterators of two separate copies would form no valid range.
    const std::vector<const models::ItemKind*> kinds(reports::billOfSaleKinds().begin(), reports::billOfSaleKinds().end());
    QCoro::Task<QList<PickedItem>> picking =
        pickItems(context, QStringLiteral("Bill of Sale: choose items"), kinds, QStringLiteral("Bill of sale ("));
    const QList<PickedItem> picked = co_await std::move(picking);
    if (!tab || picked.isEmpty())
        co_return;
    // The first item chosen is passed apart from the others: of A, B and C, A goes first and B and
    // C follow as the list. With a single item the list is empty. front() relies on the test for
    // an empty choice above.
    QCoro::Task<> showing = openBillOfSale(tab, picked.front(), picked.mid(1));
    co_await std::move(showing);
}

} // namespace

QString AdminEntry::key() const
{
    static const QRegularExpression gaps(QStringLiteral("[^a-z0-9]+"));
    // "&" becomes a word before the other characters are collapsed, or it would vanish into a
    // hyphen. "A&D Ledger" turns into "a and d ledger" and then "a-and-d-ledger", giving the key
    // "admin-a-and-d-ledger". The key follows the title, so rewording a title changes it.
    QString words = title.toLower().replace(QLatin1Char('&'), QStringLiteral(" and ")).replace(gaps, QStringLiteral("-"));
    // A title that ends in a bracket or other sign would otherwise leave a hyphen at the end.
    while (words.endsWith(QLatin1Char('-')))
        words.chop(1);
    return QStringLiteral("admin-") + words;
}

const std::vector<AdminEntry>& adminReportEntries()
{
    // Built on the first call and kept until the program ends, so the returned reference stays
    // valid. push<...>() only makes the opener here; no page exists until the entry is opened.
    static const std::vector<AdminEntry> entries{
        {Icon::pictureAsPdf, QStringLiteral("Collection Report"),
         QStringLiteral("Printable PDF of your firearms, suppressors, bows, optics, lights, lasers and linked accessories."),
         push<CollectionReportScreen>()},
        {Icon::archive, QStringLiteral("Archive Report"),
         QStringLiteral("Printable PDF of items you sold, traded, gifted or lost, with who they went to and the price."),
         push<ArchiveReportScreen>()},
        {Icon::gavel, QStringLiteral("NFA Report"),
         QStringLiteral("One page of your NFA items: form, filing method, owner or trust, dates, status, days pending, "
                        "ATF Control # and stamp #."),
         push<NfaReportScreen>()},
        {Icon::inventory, QStringLiteral("Ammo Log"),
         QStringLiteral("Printable PDF of your ammo and arrow lots, with use and restock history."),
         push<AmmoLogScreen>()},
        {Icon::description, QStringLiteral("Item Sheet"),
         QStringLiteral("PDF of one item - or several, each on its own pages - with photos, serial, linked accessories "
                        "and receipts, for police or insurance."),
         openItemSheets},
        {Icon::receipt, QStringLiteral("Bill of Sale"),
         QStringLiteral("Fill in and print a bill of sale for one item, or several sold together."), openBillOfSaleForPicks},
    };
    return entries;
}

const std::vector<AdminEntry>& adminRecordEntries()
{
    static const std::vector<AdminEntry> entries{
        {Icon::archive, QStringLiteral("Archive"),
         QStringLiteral("Items you sold, traded, gifted or lost - kept out of your lists, restorable."),
         push<ArchiveScreen>()},
        {Icon::book, QStringLiteral("A&D Ledger"),
         QStringLiteral("Acquisition & disposition record of every firearm, oldest first (PDF or CSV)."),
         push<AdLedgerScreen>()},
        {Icon::folder, QStringLiteral("Estate"),
         QStringLiteral("Your executor, where keys and papers are kept, and the Estate Report."), push<EstateScreen>()},
    };
    return entries;
}

const std::vector<AdminEntry>& adminDataEntries()
{
    static const std::vector<AdminEntry> entries{
        {Icon::tableChart, QStringLiteral("CSV Import & Export"),
         QStringLiteral("Move items to or from spreadsheet files, one per item type."), push<CsvScreen>()},
        {Icon::backup, QStringLiteral("Backup & Restore"),
         QStringLiteral("Password-protected backup of all items and photos, or restore one."), push<BackupScreen>()},
        {Icon::list, QStringLiteral("Edit Item Drop Down Menus"),
         QStringLiteral("Remove a menu choice. Saved items keep their values."), push<MenuEditorScreen>()},
    };
    return entries;
}

// The entry is taken by value so that the coroutine owns its copy: the opener then lives until its
// page is closed, whatever happens to the caller's entry.
QCoro::Task<> openAdminEntry(QWidget* context, AdminEntry entry)
{
    // Calling an empty std::function would throw, so an entry without an opener does nothing.
    if (!entry.open)
        co_return;
    co_await entry.open(context);
}

} // namespace ui
