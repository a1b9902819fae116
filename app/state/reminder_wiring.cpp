/*
 * Stands between the reminder settings and the notification service, which it makes on first use.
 * A change of the cleaning status waits out a debounce, is planned on a worker thread and reaches
 * the service only if no newer plan has begun meanwhile. The item counts of the kinds are added
 * up, and a changed total is reported to the caller, which plans the backup reminder from it.
 * Service calls that nobody awaits go through detached(), which keeps the service alive until they
 * end.
 */
#include "app/state/reminder_wiring.h"

#include "app/diagnostics.h"
#include "app/models/item_kind.h"
#include "app/platform/notifier_factory.h"
#include "app/services/cleaning_service.h"
#include "app/services/cleaning_watch.h"
#include "app/services/reminders.h"
#include "app/util/run_on_worker.h"

#include <QCoroFuture>
#include <QPointer>

using namespace std::chrono_literals;

namespace {

// The wait after the last change of the cleaning status before the reminders are planned again.
constexpr auto kReminderDebounce = 1s;

// Both parameters are moved into the coroutine's frame and live until the awaited task ends. That
// keeps the service alive, and also what operation captured, such as the list of plans handed to
// schedule.
QCoro::Task<> runHolding(std::shared_ptr<services::ReminderNotifications> notifications,
                         std::function<QCoro::Task<>(services::ReminderNotifications&)> operation)
{
    QCoro::Task<> running = operation(*notifications);
    co_await running;
}

} // namespace

ReminderWiring::ReminderWiring(Clock clock, std::shared_ptr<Scheduler> scheduler,
                               std::shared_ptr<platform::LocalNotifier> notifier, std::function<void()> openTab,
                               QObject* parent)
    : QObject(parent), clock_(std::move(clock)), scheduler_(std::move(scheduler)), notifier_(std::move(notifier)),
      openTab_(std::move(openTab))
{
}

ReminderWiring::~ReminderWiring() = default;

services::ReminderNotifications& ReminderWiring::notifications()
{
    if (!notifications_) {
        // A notifier given to the constructor is used before the platform's own.
        std::shared_ptr<platform::LocalNotifier> notifier = notifier_ ? notifier_ : platform::makeNotifier(clock_, scheduler_);
        connect(notifier.get(), &platform::LocalNotifier::opened, this,
                [this](const QString&, const QString& activationToken) { emit comeForwardAsked(activationToken); });
        // Running tasks share the service, so it can outlive this object. Its callback therefore
        // holds a QPointer, which turns null when the object is destroyed, instead of this.
        QPointer<ReminderWiring> self(this);
        notifications_ = std::make_shared<services::ReminderNotifications>(
            [self] {
                if (self && self->openTab_)
                    self->openTab_();
            },
            std::move(notifier));
    }
    return *notifications_;
}

void ReminderWiring::notificationOpened(const QString& payload, const QString& activationToken)
{
    emit comeForwardAsked(activationToken);
    // Makes the service first if the click arrives before anything else has needed it.
    notifications().opened(payload);
}

void ReminderWiring::detached(std::function<QCoro::Task<>(services::ReminderNotifications&)> operation)
{
    // Called for its effect: notifications_ must be set before the next line copies it.
    notifications();
    QCoro::Task<> running = runHolding(notifications_, std::move(operation));
}

void ReminderWiring::startNotifications()
{
    detached([](services::ReminderNotifications& service) { return service.init(); });
}

void ReminderWiring::followCleaning(services::CleaningService& cleaning, int defaultDays, std::function<bool()> enabled)
{
    // Cut off first, so that the earlier watch can no longer start a wait with the old interval.
    disconnect(cleaningListener_);
    // The watch of the same interval, when this already holds it, stays and answers again.
    std::shared_ptr<services::CleaningWatch> following = cleaning.watchAll(defaultDays);
    // The slot below captures this plain pointer, while cleaningSubscription_ owns the watch. A
    // shared pointer in the slot would let the watch keep itself alive through its own connection.
    services::CleaningWatch* watch = following.get();
    cleaningSubscription_ = std::move(following);
    cleaningListener_ = connect(watch, &services::CleaningWatch::updated, this, [this, watch, enabled] {
        // A subscription replaced since then no longer counts; its timer already running does.
        cleaningDebounce_ = scheduler_->schedule(kReminderDebounce, [this, enabled, entries = watch->value()] {
            // A plan still being worked out is overtaken.
            const int plan = ++cleaningPlans_;
            // The switch is asked after the wait, so one turned off meanwhile leads to cancelling.
            // The number above goes up in that case too, which stops a plan still on the worker
            // from scheduling after the cancel.
            if (enabled())
                runDetached(planCleaning(this, plan, entries, clock_()));
            else
                detached([](services::ReminderNotifications& service) { return service.cancelAll(); });
        });
    });
}

// What the planning needs is passed by value, because the object may be destroyed while the worker
// runs; self is looked at only after the wait.
QCoro::Task<> ReminderWiring::planCleaning(QPointer<ReminderWiring> self, int plan, services::CleaningEntries entries,
                                           QDateTime now)
{
    // Every item is looked at: on a worker, so that a large collection keeps the window answering.
    QFuture<std::vector<services::ReminderPlan>> planning =
        runOnWorker([entries = std::move(entries), now] { return services::planReminders(*entries, now); });
    std::vector<services::ReminderPlan> plans = co_await planning;
    // If plan 4 comes back from the worker when cleaningPlans_ is already 5, it is dropped, and
    // scheduling is left to plan 5.
    if (!self || self->cleaningPlans_ != plan)
        co_return;
    self->detached([plans = std::move(plans)](services::ReminderNotifications& service) { return service.schedule(plans); });
}

void ReminderWiring::countItems(data::AppDatabase& database, std::function<void(int)> onChange)
{
    // Counts of the earlier database must not enter the new sum. itemCount_ keeps its number, so a
    // database with the same total brings no onChange.
    countSubscriptions_.clear();
    countsByKind_.clear();
    for (const models::TableItemKind* kind : models::allKinds()) {
        countSubscriptions_.push_back(kind->repo(database, clock_).watchActiveCount());
        data::LiveQuery<int>* query = countSubscriptions_.back().get();
        connect(query, &data::LiveQueryBase::updated, this, [this, query, onChange, id = kind->id()] {
            countsByKind_.insert(id, *query->value());
            // A kind that has not answered yet is missing from the map and adds nothing. With 3
            // and 5 reported the sum is 8; a third kind answering 0 leaves it at 8 and ends
            // without a callback, while one answering 2 makes it 10.
            int sum = 0;
            for (const int count : std::as_const(countsByKind_))
                sum += count;
            if (sum == itemCount_)
                return;
            // Set before onChange, because the planning started there asks for the count.
            itemCount_ = sum;
            onChange(sum);
        });
    }
}

void ReminderWiring::stopFollowing()
{
    // Only the subscriptions end here: itemCount_ and the reminders already scheduled stay.
    countSubscriptions_.clear();
    countsByKind_.clear();
    disconnect(cleaningListener_);
    cleaningSubscription_.reset();
}

QCoro::Task<> ReminderWiring::planBackup(std::optional<QDateTime> time, QString body)
{
    notifications();
    // This copy keeps the service alive across the wait, and nothing after the wait uses this
    // object, which may be gone by then.
    const std::shared_ptr<services::ReminderNotifications> service = notifications_;
    if (time) {
        QCoro::Task<> scheduling = service->scheduleBackupReminder(*time, body);
        co_await scheduling;
    } else {
        QCoro::Task<> cancelling = service->cancelBackupReminder();
        co_await cancelling;
    }
}

#include "moc_reminder_wiring.cpp"
