#pragma once

#include "app/platform/method_channel.h"

#include <QObject>
#include <QPointer>
#include <QWidget>

#include <memory>

namespace platform {

class SessionLockWatcher;

// The host's part on Linux: opens the window-event channel for the main window, reports
// "minimized" when the window is minimised and "sessionLocked" when the desktop session is
// locked. Like the Windows host, it posts each event to itself and sends it on the channel from
// the event loop, and drops it once the channel is closed. It also traces the window's size to
// the diagnostic log, once per burst of resizes, so that an abort line has the resize before it.
class LinuxHost : public QObject {
    Q_OBJECT
public:
    // Watches the window and the desktop session (logind and the screensaver).
    explicit LinuxHost(QWidget* mainWindow, QObject* parent = nullptr);
    // Watches the window and the given session-lock source (none: no session-lock events).
    LinuxHost(QWidget* mainWindow, SessionLockWatcher* sessionLock, QObject* parent = nullptr);
    ~LinuxHost() override;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class WindowEvent { minimized = 1, sessionLocked = 2 };
    void post(WindowEvent event);
    void deliver(WindowEvent event);
    void traceChildSize();

    QPointer<QWidget> window_;
    std::unique_ptr<MethodChannel> channel_;
    bool resizePending_ = false;
};

} // namespace platform
