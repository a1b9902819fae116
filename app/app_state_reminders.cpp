// AppState: the reminder notifications and the services over the open database they follow.
#include "app/app_state.h"

#include "app/services/cleaning_service.h"
#include "app/services/reminders.h"
#include "app/services/round_log_service.h"
#include "app/state/reminder_wiring.h"
#include "app/util/errors.h"

services::ReminderNotifications& AppState::reminders()
{
    return reminderWiring_->notifications();
}

void AppState::openedFromNotification(const QString& payload, const QString& activationToken)
{
    reminderWiring_->notificationOpened(payload, activationToken);
}

// Makes the service on the first call and returns the same one afterwards, so the check for an
// open database runs only while there is no service yet.
services::CleaningService& AppState::cleaning()
{
    if (!cleaning_) {
        if (!db())
            throw StateError("The database is not open.");
        cleaning_ = std::make_unique<services::CleaningService>(*db(), clock_);
    }
    return *cleaning_;
}

services::RoundLogService AppState::roundLogs() const
{
    // This service is built anew and returned by value, so the database is checked on every call.
    if (!db())
        throw StateError("The database is not open.");
    return services::RoundLogService(*db(), clock_);
}
