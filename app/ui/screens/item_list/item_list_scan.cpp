// The item list's add button and its box scan.
#include "app/app_state.h"
#include "app/diagnostics.h"
#include "app/models/home_layout.h"
#include "app/models/record_helpers.h"
#include "app/services/barcode_memory.h"
#include "app/services/scanned_box.h"
#include "app/ui/action_failure.h"
#include "app/ui/kit/snack.h"
#include "app/ui/screens/item_list/item_list_screen.h"
#include "app/ui/screens/item_list/list_quantity_panel.h"
#include "app/ui/screens/items/open_new_item_form.h"

#include <QDebug>

namespace ui {

namespace {

// Shown when the scanner handed back a read with nothing in it; a scan that ended in an unexpected
// exception shows scanFailed instead.
const QString scanUnreadable =
    QStringLiteral("Couldn't read this box. Try again closer and in good light, or add the lot by hand.");
const QString scanFailed = QStringLiteral("Couldn't read that box. Try again with better light, or enter it by hand.");

} // namespace

// The form's task lasts as long as the form, and the list can be destroyed meanwhile. The callback
// therefore holds a QPointer, and an entry merged into an existing lot offers its undo only while
// this list still exists.
QCoro::Task<> ItemListScreen::openAddForm()
{
    QPointer<ItemListScreen> self(this);
    NewItemOptions options;
    options.prefill = section_.prefill();
    options.onMerged = [self](services::BoxMerge merge) -> QCoro::Task<> {
        if (self) {
            QCoro::Task<> offering = self->bulk_->offerMergeUndo(std::move(merge));
            co_await std::move(offering);
        }
    };
    QCoro::Task<> opening = openNewItemForm(this, kind_, std::move(options));
    co_await std::move(opening);
}

// ---- The box scan -----------------------------------------------------------------------------

QCoro::Task<> ItemListScreen::scanBox()
{
    // A second start while a scan runs is ignored, as is one without a database, which scanSteps
    // dereferences unchecked.
    if (scanRunning_ || !state_.db())
        co_return;
    // From the first co_await on, this may be a deleted object, so the code after it goes through
    // self. The snack host is looked up now for the same reason.
    QPointer<ItemListScreen> self(this);
    const QPointer<SnackHost> messenger = messengerOf(this);
    scanRunning_ = true;
    quantity_->dismiss();
    refreshChrome();
    try {
        QCoro::Task<> steps = scanSteps(self);
        co_await std::move(steps);
    } catch (const services::BoxScanException& error) {
        // A BoxScanException brings its own sentence for the user, so scanFailed is left to the
        // other exceptions.
        reportActionFailure(self, std::current_exception(), error.sentence());
    } catch (const std::exception& error) {
        const QString stack = DiagnosticLog::currentStack();
        qWarning().noquote() << QStringLiteral("Scan box failed: ") + QString::fromUtf8(error.what()) + u'\n' + stack;
        // The failure is logged even when the screen is gone; only the snack needs the screen.
        DiagnosticLog::record(error, stack);
        if (self)
            showSnackOn(messenger, scanFailed);
    }
    // Early returns and exceptions leave the flag set, and it is cleared here. When scanSteps went
    // on to the add form it has cleared the flag already.
    if (self && self->scanRunning_) {
        self->scanRunning_ = false;
        self->refreshChrome();
    }
}

// A read box ends in one of four ways, tried in this order: nothing legible gives a snack, a merge
// gives an undo offer, a matching lot opens the quantity panel, and anything else opens a
// prefilled form. self is tested after each wait that is followed by use of the screen.
QCoro::Task<> ItemListScreen::scanSteps(QPointer<ItemListScreen> self)
{
    AppState* app = &self->state_;
    const data::SharedDatabase database = app->db();
    const data::SyncRepository lots = models::ammoKind().repo(*database, app->clock());
    // The lots are read once, before the scanner opens. The same records supply the scanner's
    // brands and calibres and are searched later by findMatchingLot.
    QCoro::Task<data::RecordList> reading = lots.getAll();
    const data::RecordList all = co_await std::move(reading);
    if (!self)
        co_return;
    QStringList brands;
    QStringList calibres;
    // One entry per lot goes into each list, so repeated and blank values stay in.
    for (const data::Record& lot : all) {
        brands << lot.value(QStringLiteral("brand")).toString();
        calibres << lot.value(QStringLiteral("caliber")).toString();
    }
    const BoxScanner scanner = self->scanner_;
    QWidget* context = self;
    std::function<QCoro::Task<std::optional<services::BoxRead>>()> open = [scanner, context, brands, calibres] {
        return scanner(context, brands, calibres);
    };
    QCoro::Task<std::optional<services::BoxRead>> scanning = app->withoutAutoLock(open);
    const std::optional<services::BoxRead> read = co_await std::move(scanning);
    // No read at all ends the scan without a message, unlike an empty read, which is explained to
    // the user.
    if (!self || !read)
        co_return;
    if (read->scan.isEmpty()) {
        showSnack(self, scanUnreadable);
        co_return;
    }
    // A standing undo offer is closed, and the closing awaited, before the merge starts, since a
    // merge makes an offer of its own.
    QCoro::Task<> closing = self->bulk_->closeUndo();
    co_await std::move(closing);
    if (!self)
        co_return;
    QCoro::Task<std::optional<services::BoxMerge>> merging =
        services::mergeScannedBox(database, read->scan, read->barcode, read->lotId, app->clock());
    const std::optional<services::BoxMerge> merge = co_await std::move(merging);
    if (!self)
        co_return;
    if (merge) {
        BulkActions::UndoState state;
        state.message = merge->message();
        state.merged = services::UndoSnapshot{&models::ammoKind(), {merge->lot}};
        self->bulk_->offerUndo(std::move(state));
        co_return;
    }
    // Reached only when nothing was merged. This step passes the lot and the read to the panel and
    // writes nothing itself.
    if (const std::optional<data::Record> lot = services::findMatchingLot(all, read->scan, read->lotId)) {
        self->quantity_->openScanned(*lot, *read);
        co_return;
    }
    // Cleared before the form opens, because the last co_await waits for the form's task and the
    // scan button would stay disabled until then.
    self->scanRunning_ = false;
    self->refreshChrome();
    NewItemOptions options;
    // lotType is present with a null value unless the scan's own prefill sets it.
    data::Record prefill{{QStringLiteral("lotType"), data::Value()}};
    for (const auto& [key, value] : read->scan.prefill())
        prefill.set(key, value);
    options.prefill = prefill;
    options.highlightEmpty = {QStringLiteral("caliber"), QStringLiteral("brand"), QStringLiteral("load"),
                              QStringLiteral("grain"), QStringLiteral("quantity")};
    const services::BoxRead box = *read;
    // The lot is read back by id because the user may have changed the prefilled fields before
    // saving. Without a barcode there is nothing to remember.
    options.onSaved = [database, box](QString id) -> QCoro::Task<> {
        if (!box.barcode)
            co_return;
        QCoro::Task<std::optional<data::Record>> finding = models::ammoKind().repo(*database).getOne(id);
        const std::optional<data::Record> lot = co_await std::move(finding);
        if (!lot)
            co_return;
        // The count read from the box wins over the lot's quantity: with 50 on the box and 200 in
        // the lot, 50 is remembered; with no count on the box, 200.
        const std::optional<qint64> count =
            box.scan.count ? box.scan.count : lot->value(QStringLiteral("quantity")).wholeNumber();
        QCoro::Task<> remembering = services::rememberBarcode(database, *box.barcode, services::lotScan(*lot, count), id);
        co_await std::move(remembering);
    };
    // The barcode is remembered even when the list is gone; only the undo offer needs it.
    // Remembering comes first because it reads merge.lot, which the offer then moves away.
    options.onMerged = [database, box, self](services::BoxMerge merge) -> QCoro::Task<> {
        if (box.barcode) {
            const qint64 count = box.scan.count.value_or(merge.count);
            const QString lotId = merge.lot.value(QStringLiteral("id")).toString();
            QCoro::Task<> remembering =
                services::rememberBarcode(database, *box.barcode, services::lotScan(merge.lot, count), lotId);
            co_await std::move(remembering);
        }
        if (self) {
            QCoro::Task<> offering = self->bulk_->offerMergeUndo(std::move(merge));
            co_await std::move(offering);
        }
    };
    QCoro::Task<> adding = openNewItemForm(self, models::ammoKind(), std::move(options));
    co_await std::move(adding);
}

} // namespace ui
