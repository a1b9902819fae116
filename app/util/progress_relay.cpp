#include "app/util/progress_relay.h"

ProgressRelay::ProgressRelay(Callback callback, int)
    : callback_(std::move(callback))
{
    if (callback_)
        receiver_ = std::shared_ptr<QObject>(new QObject, [](QObject* receiver) { receiver->deleteLater(); });
}

void ProgressRelay::operator()(const JobProgress& progress) const
{
    if (!callback_)
        return;
    QMetaObject::invokeMethod(
        receiver_.get(), [callback = callback_, progress] { callback(progress); }, Qt::QueuedConnection);
}
