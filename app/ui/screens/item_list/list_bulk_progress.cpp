/*
 * Shows how far a bulk action has come, in a dialog that opens after a delay. The relay's
 * callback, the delayed call and the object share one state through a shared_ptr, so a report or a
 * call that comes late still finds valid memory. A report that comes before the dialog just stores
 * its numbers, and the dialog takes the latest of them when it opens.
 */
#include "app/ui/screens/item_list/list_bulk_progress.h"

#include "app/ui/widgets/job_progress_dialog.h"
#include "app/util/value_format.h"

#include <QPointer>
#include <QWidget>

#include <optional>

namespace ui {

// What the dialog shows, kept from the first report on, and the dialog once shown.
struct BulkProgress::Shown {
    QPointer<QWidget> context;
    QString title;
    QString items;
    CancelToken cancel;
    JobProgress latest;
    bool over = false;
    std::optional<JobProgressDialog> dialog;

    QString line() const
    {
        return formatInt(latest.done) + QStringLiteral(" of ") + formatInt(latest.total) + QLatin1Char(' ') + items;
    }
};

BulkProgress::BulkProgress(Scheduler& scheduler, QWidget* context, QString title, const models::ItemKind& kind,
                           CancelToken cancel)
    : shown_(std::make_shared<Shown>())
{
    shown_->context = context;
    shown_->title = std::move(title);
    shown_->items = kind.plural().toLower();
    shown_->cancel = std::move(cancel);
    relay_ = ProgressRelay([shown = shown_](const JobProgress& progress) {
        shown->latest = progress;
        if (shown->dialog)
            shown->dialog->setText(shown->line());
    });
    showing_ = scheduler.schedule(showAfter, [shown = shown_] {
        if (shown->over || !shown->context || shown->cancel.isRequested())
            return;
        shown->dialog.emplace(shown->context, shown->title, QStringLiteral("bulk-progress"), shown->cancel);
        if (shown->latest.total > 0)
            shown->dialog->setText(shown->line());
    });
}

BulkProgress::~BulkProgress()
{
    showing_.reset();
    // Reports still on their way find the dialog closed.
    shown_->over = true;
    // Closed by hand, since the callbacks hold the shared state too and could keep the dialog
    // alive beyond this object.
    shown_->dialog.reset();
}

} // namespace ui
