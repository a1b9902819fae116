#pragma once

#include "app/models/item_kind.h"
#include "app/util/cancel_token.h"
#include "app/util/progress_relay.h"
#include "app/util/scheduler.h"

#include <QString>

#include <chrono>
#include <memory>

class QWidget;

namespace ui {

// The progress of one bulk action of the item list: a progress dialog named "bulk-progress" with
// the title given, the items done of all, and Cancel (Escape too), which requests the token. It
// shows once the action has run for showAfter, so that a short one flashes nothing, and closes
// when this object goes.
class BulkProgress {
public:
    static constexpr std::chrono::milliseconds showAfter{400};

    BulkProgress(Scheduler& scheduler, QWidget* context, QString title, const models::ItemKind& kind,
                 CancelToken cancel);
    ~BulkProgress();
    BulkProgress(const BulkProgress&) = delete;
    BulkProgress& operator=(const BulkProgress&) = delete;

    // Carries the action's reports, from whatever thread, to the dialog.
    const ProgressRelay& relay() const { return relay_; }

private:
    struct Shown;

    std::shared_ptr<Shown> shown_;
    ProgressRelay relay_;
    std::unique_ptr<ScheduledCall> showing_;
};

} // namespace ui
