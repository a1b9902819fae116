/*
 * Keeps at most one message clickable, remembered in shown_: show sets it, a click or a matching
 * dismiss empties it, and while it is empty a click does nothing.
 */
#include "app/platform/tray_notifier.h"

namespace platform {

TrayNotifier::TrayNotifier(QIcon icon, Clock clock, std::shared_ptr<Scheduler> scheduler, QObject* parent)
    : ScheduledNotifier(std::move(clock), std::move(scheduler), parent), tray_(std::move(icon))
{
    connect(&tray_, &QSystemTrayIcon::messageClicked, this, [this] { onMessageClicked(); });
}

QCoro::Task<> TrayNotifier::initialize(NotifierSettings settings)
{
    if (!QSystemTrayIcon::isSystemTrayAvailable() || !QSystemTrayIcon::supportsMessages())
        throw NotifierError("The taskbar has no notification area that shows messages.");
    tray_.setToolTip(settings.appName);
    co_return;
}

void TrayNotifier::show(const NotificationRequest& request)
{
    shown_ = Shown{request.id, request.payload};
    tray_.show();
    tray_.showMessage(request.title, request.body, QSystemTrayIcon::NoIcon);
}

void TrayNotifier::dismiss(int id)
{
    // After show for 3 and then 5, dismiss(3) changes nothing, as message 5 has taken its place.
    if (!shown_ || shown_->id != id)
        return;
    shown_.reset();
    tray_.hide();
}

void TrayNotifier::onMessageClicked()
{
    if (!shown_)
        return;
    const QString payload = shown_->payload;
    // Emptied before opened is emitted, so a slot that shows another message fills it again and
    // the queued call leaves the icon visible.
    shown_.reset();
    // Hidden once the icon has finished with the click, unless a newer message is on show by then.
    QMetaObject::invokeMethod(
        &tray_,
        [this] {
            if (!shown_)
                tray_.hide();
        },
        Qt::QueuedConnection);
    emit opened(payload, QString());
}

} // namespace platform
