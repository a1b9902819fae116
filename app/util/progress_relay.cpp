#include "app/util/progress_relay.h"

#include <deque>
#include <mutex>

namespace {

// The first or last report of a stage, which is never replaced.
bool startsOrEndsAStage(const JobProgress& progress)
{
    return progress.done == 0 || progress.done >= progress.total;
}

} // namespace

// Lives on the relay's own thread; holds the reports waiting to be handed over, one queued call
// for each.
struct ProgressRelay::Receiver : QObject {
    std::mutex mutex;
    std::deque<JobProgress> waiting;
};

ProgressRelay::ProgressRelay(Callback callback, int)
    : callback_(std::move(callback))
{
    if (callback_)
        receiver_ = std::shared_ptr<Receiver>(new Receiver, [](Receiver* receiver) { receiver->deleteLater(); });
}

void ProgressRelay::operator()(const JobProgress& progress) const
{
    if (!callback_)
        return;
    {
        const std::lock_guard lock(receiver_->mutex);
        if (!receiver_->waiting.empty() && !startsOrEndsAStage(receiver_->waiting.back())) {
            receiver_->waiting.back() = progress;
            return;
        }
        receiver_->waiting.push_back(progress);
    }
    QMetaObject::invokeMethod(
        receiver_.get(),
        [receiver = receiver_.get(), callback = callback_] {
            JobProgress next;
            {
                const std::lock_guard lock(receiver->mutex);
                next = receiver->waiting.front();
                receiver->waiting.pop_front();
            }
            callback(next);
        },
        Qt::QueuedConnection);
}
