/*
 * Keeps the host's pending notifications in step with the cleaning plans and the backup reminder.
 * Both scheduling operations first run init, give up quietly when the service is not ready, cancel
 * what they are about to replace and then hand over new requests. The two families share one
 * notifier and are told apart by id range when cancelling and by payload when tapped. Failures of
 * the notifier are caught and logged here, so callers look at ready() and refusal() instead of
 * catching.
 */
#include "app/services/reminders.h"

#include "app/diagnostics.h"

namespace services {

const platform::NotificationChannel ReminderNotifications::cleaningChannel{
    QStringLiteral("cleaning_reminders"), QStringLiteral("Cleaning reminders"),
    QStringLiteral("Reminds you when items are due for cleaning")};
const platform::NotificationChannel ReminderNotifications::backupChannel{
    QStringLiteral("backup_reminders"), QStringLiteral("Backup reminders"),
    QStringLiteral("Reminds you to save a backup of your collection")};
const platform::NotifierSettings ReminderNotifications::notifierSettings{
    QStringLiteral("Quelbrook"), appUserModelId,
    QStringLiteral("{6b0f3c52-7d1e-4f8a-9c35-2e1d4a7b9f60}")};

QString ReminderNotifications::cleaningBody(int dueCount)
{
    if (dueCount == 1)
        return QStringLiteral("1 item is due for cleaning.");
    return QString::number(dueCount) + QStringLiteral(" items are due for cleaning.");
}

ReminderNotifications::ReminderNotifications(std::function<void()> onCleaningTap,
                                             std::shared_ptr<platform::LocalNotifier> notifier, QObject* parent)
    : QObject(parent), onCleaningTap_(std::move(onCleaningTap)), notifier_(std::move(notifier))
{
    // With this object as the context, the connection ends when it is destroyed, so the lambda
    // cannot run on a dead object.
    connect(notifier_.get(), &platform::LocalNotifier::opened, this, [this](const QString& payload) { opened(payload); });
}

void ReminderNotifications::opened(const QString& payload)
{
    if (payload == cleaningPayload && onCleaningTap_)
        onCleaningTap_();
}

QCoro::Task<> ReminderNotifications::init()
{
    // Once the service is ready this returns at once, so the launch payload is not read again and
    // a launch from a reminder does not run the tap at each later plan.
    if (ready_)
        co_return;
    try {
        QCoro::Task<> initializing = notifier_->initialize(notifierSettings);
        co_await initializing;
        // Set before the launch payload is asked for; if that request fails, the handlers below
        // set it back to false and the next operation starts over.
        ready_ = true;
        refusal_.reset();
        QCoro::Task<std::optional<QString>> asking = notifier_->launchPayload();
        const std::optional<QString> launchedWith = co_await asking;
        if (launchedWith == cleaningPayload && onCleaningTap_)
            onCleaningTap_();
    } catch (const platform::NotifierRefusal& refusal) {
        ready_ = false;
        // Asked again at every plan, the host gives the same answer: it goes to the log once, and
        // its sentence says all there is to say, without a stack.
        const QString sentence = QString::fromUtf8(refusal.what());
        // An unset refusal differs from any sentence, so the first refusal is logged, and so is
        // one whose wording has changed.
        if (refusal_ != sentence)
            DiagnosticLog::record(DiagnosticLog::typeName(refusal),
                                  sentence + QStringLiteral(" [passed over: starting the notification service]"), QString());
        refusal_ = sentence;
    } catch (...) {
        recordSwallowedFailure(QStringLiteral("starting the notification service"));
        ready_ = false;
    }
}

QCoro::Task<bool> ReminderNotifications::requestPermission()
{
    QCoro::Task<> initializing = init();
    co_await initializing;
    co_return ready_;
}

QCoro::Task<> ReminderNotifications::schedule(std::vector<ReminderPlan> plans)
{
    QCoro::Task<> initializing = init();
    co_await initializing;
    if (!ready_)
        co_return;
    // Ids start again at 1000 for each plan list, so the old ones must go first: after ten plans,
    // a new list of three would replace 1000 to 1002 and leave 1003 to 1009 pending.
    QCoro::Task<> cancelling = cancelAll();
    co_await cancelling;
    int id = firstCleaningReminderId;
    for (const ReminderPlan& plan : plans) {
        // The plan's time is local; the request carries the same moment in UTC.
        const platform::NotificationRequest request{id,          cleaningTitle,   cleaningBody(plan.dueCount),
                                                    cleaningPayload, plan.time.toUTC(), cleaningChannel};
        try {
            QCoro::Task<> scheduling = notifier_->schedule(request);
            co_await scheduling;
        } catch (...) {
            // This one reminder is skipped; its id stays used up.
            recordSwallowedFailure(QStringLiteral("scheduling a cleaning reminder"));
        }
        ++id;
    }
}

QCoro::Task<> ReminderNotifications::cancelAll()
{
    if (!ready_)
        co_return;
    try {
        QCoro::Task<std::vector<platform::NotificationRequest>> listing = notifier_->pendingRequests();
        const std::vector<platform::NotificationRequest> pending = co_await listing;
        for (const platform::NotificationRequest& request : pending) {
            // Lower ids are not cleaning reminders; the backup reminder with its 900 must survive
            // a new cleaning plan.
            if (request.id < firstCleaningReminderId)
                continue;
            QCoro::Task<> cancelling = notifier_->cancel(request.id);
            co_await cancelling;
        }
    } catch (...) {
        // The rest stays pending.
        recordSwallowedFailure(QStringLiteral("cancelling the cleaning reminders"));
    }
}

// The body is chosen by the caller; the time may be in any time zone, as it is converted to UTC
// for the request.
QCoro::Task<> ReminderNotifications::scheduleBackupReminder(QDateTime time, QString body)
{
    QCoro::Task<> initializing = init();
    co_await initializing;
    if (!ready_)
        co_return;
    QCoro::Task<> cancelling = cancelBackupReminder();
    co_await cancelling;
    const platform::NotificationRequest request{backupReminderId, backupTitle, body, backupPayload, time.toUTC(),
                                                backupChannel};
    try {
        QCoro::Task<> scheduling = notifier_->schedule(request);
        co_await scheduling;
    } catch (...) {
        // No backup reminder this time.
        recordSwallowedFailure(QStringLiteral("scheduling the backup reminder"));
    }
}

QCoro::Task<> ReminderNotifications::cancelBackupReminder()
{
    // Unlike scheduling, cancelling does not start the service; before a successful init it does
    // nothing.
    if (!ready_)
        co_return;
    try {
        QCoro::Task<> cancelling = notifier_->cancel(backupReminderId);
        co_await cancelling;
    } catch (...) {
        recordSwallowedFailure(QStringLiteral("cancelling the backup reminder"));
    }
}

} // namespace services

#include "moc_reminders.cpp"
