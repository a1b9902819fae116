/*
 * Waits for a preference to be written and, on failure, logs the error, undoes the change in
 * memory and tells the user.
 */
#include "app/ui/preference_write.h"

#include "app/diagnostics.h"
#include "app/ui/action_failure.h"
#include "app/ui/kit/snack.h"

#include <QPointer>

namespace ui {

QCoro::Task<bool> storePreference(QWidget* context, QCoro::Task<> storing, std::function<QCoro::Task<>()> restoring)
{
    // Taken before the wait because context may be gone afterwards; the QPointer turns null if the
    // host goes too.
    const QPointer<SnackHost> messenger = messengerOf(context);
    std::exception_ptr failure;
    try {
        co_await std::move(storing);
    } catch (...) {
        // Kept for later because C++ forbids co_await inside a catch handler.
        failure = std::current_exception();
    }
    if (!failure)
        co_return true;
    DiagnosticLog::record(failure, DiagnosticLog::currentStack());
    try {
        QCoro::Task<> restore = restoring();
        co_await std::move(restore);
    } catch (...) {
        // The stored value is the one before; only the one in memory needed putting back.
        recordSwallowedFailure(QStringLiteral("putting back the preference shown"));
    }
    showSnackOn(messenger, actionFailedSentence);
    co_return false;
}

} // namespace ui
