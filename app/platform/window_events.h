#pragma once

#include <QString>

#include <functional>

namespace platform {

// The channel on which the host reports that the main window was minimised or the desktop
// session was locked.
inline const QString windowEventsChannel = QStringLiteral("com.oxvale/window_events");

// Receives the window events: "minimized" runs onMinimized, "sessionLocked" runs
// onSessionLocked, any other method is ignored. Installing again replaces the handler.
void listenForWindowEvents(std::function<void()> onMinimized, std::function<void()> onSessionLocked);

} // namespace platform
