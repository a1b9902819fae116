/*
 * Queues each report with its own copy of the callback; the receiver is released through
 * deleteLater, so the last relay may go on another thread.
 */
#include "app/services/backup/progress_relay.h"

namespace services {

ProgressRelay::ProgressRelay(BackupProgressCallback callback)
    : callback_(std::move(callback)), receiver_(new QObject, [](QObject* receiver) { receiver->deleteLater(); })
{
}

void ProgressRelay::operator()(const BackupProgress& progress) const
{
    if (!callback_)
        return;
    QMetaObject::invokeMethod(
        receiver_.get(), [callback = callback_, progress] { callback(progress); }, Qt::QueuedConnection);
}

} // namespace services
