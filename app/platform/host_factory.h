#pragma once

#include <QObject>
#include <QWidget>

#include <memory>

namespace platform {

// This system's host part for the main window: while it lives it reports the window events
// ("minimized", "sessionLocked") on the window-event channel. One definition per system.
std::unique_ptr<QObject> makeHost(QWidget* mainWindow);

} // namespace platform
