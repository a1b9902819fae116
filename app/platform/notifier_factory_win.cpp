#include "app/platform/notifier_factory.h"

namespace platform {

namespace {

// Windows has no scheduled notifications in this program yet: the service never becomes usable,
// so the reminders stay off and the screens that switch them on say that notifications are
// unavailable. Every operation fails with a sentence that the diagnostic log records.
class UnavailableNotifier : public LocalNotifier {
public:
    QCoro::Task<> initialize(NotifierSettings) override
    {
        throw NotifierError(unavailable);
        co_return;
    }

    QCoro::Task<std::optional<QString>> launchPayload() override { co_return std::nullopt; }

    QCoro::Task<> schedule(NotificationRequest) override
    {
        throw NotifierError(unavailable);
        co_return;
    }

    QCoro::Task<> cancel(int) override
    {
        throw NotifierError(unavailable);
        co_return;
    }

    QCoro::Task<std::vector<NotificationRequest>> pendingRequests() override
    {
        throw NotifierError(unavailable);
        co_return {};
    }

private:
    static constexpr const char* unavailable = "Notifications are not available in Quelbrook for Windows.";
};

} // namespace

std::shared_ptr<LocalNotifier> makeNotifier(Clock, std::shared_ptr<Scheduler>)
{
    return std::make_shared<UnavailableNotifier>();
}

} // namespace platform
