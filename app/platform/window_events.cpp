/*
 * Moves both callbacks into one channel handler, which owns them and picks one by method name
 * after this call has returned.
 */
#include "app/platform/window_events.h"

#include "app/platform/method_channel.h"

namespace platform {

void listenForWindowEvents(std::function<void()> onMinimized, std::function<void()> onSessionLocked)
{
    MethodChannel::setMethodCallHandler(
        windowEventsChannel,
        [onMinimized = std::move(onMinimized), onSessionLocked = std::move(onSessionLocked)](
            const QString& method) {
            if (method == QLatin1String("minimized")) {
                // Calling an empty std::function throws, so an event without a callback is passed
                // over.
                if (onMinimized)
                    onMinimized();
            } else if (method == QLatin1String("sessionLocked")) {
                if (onSessionLocked)
                    onSessionLocked();
            }
        });
}

} // namespace platform
