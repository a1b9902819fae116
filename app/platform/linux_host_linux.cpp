/*
 * Turns what happens to the main window and the desktop session into calls on the window-event
 * channel. The event filter and the session-lock signal both go through post(), which queues
 * deliver() on the event loop instead of calling the handler from inside the event. Resizes take a
 * separate queued path that ends in the diagnostic log.
 */
#include "app/platform/linux_host.h"

#include "app/platform/native_log.h"
#include "app/platform/session_lock_watcher.h"
#include "app/platform/window_events.h"

#include <QEvent>
#include <QWindowStateChangeEvent>
#include <QMetaObject>

namespace platform {

LinuxHost::LinuxHost(QWidget* mainWindow, QObject* parent)
    : LinuxHost(mainWindow, new SessionLockWatcher, parent)
{
}

LinuxHost::LinuxHost(QWidget* mainWindow, SessionLockWatcher* sessionLock, QObject* parent)
    : QObject(parent), window_(mainWindow), channel_(std::make_unique<MethodChannel>(windowEventsChannel))
{
    if (window_)
        window_->installEventFilter(this);
    if (sessionLock) {
        // The host adopts the watcher and deletes it with its other children, also when the caller
        // passed it in.
        sessionLock->setParent(this);
        connect(sessionLock, &SessionLockWatcher::sessionLocked, this,
                [this] { post(WindowEvent::sessionLocked); });
    }
    if (!sessionLock || !sessionLock->isWatching())
        writeDiagnosticLine(QStringLiteral("session-lock events are unavailable: no D-Bus session or logind session"));
}

LinuxHost::~LinuxHost()
{
    if (window_)
        window_->removeEventFilter(this);
    channel_.reset();
}

bool LinuxHost::eventFilter(QObject* watched, QEvent* event)
{
    if (watched != window_)
        return false;
    // Only the step into the minimised state counts: a state change of a window that was already
    // minimised posts nothing.
    if (event->type() == QEvent::WindowStateChange
        && (window_->windowState() & Qt::WindowMinimized)
        && !(static_cast<QWindowStateChangeEvent*>(event)->oldState() & Qt::WindowMinimized))
        post(WindowEvent::minimized);
    else if (event->type() == QEvent::Resize && !resizePending_) {
        // One trace line per burst of resizes, with the size the burst ended at.
        resizePending_ = true;
        // Later resizes find the flag set and queue nothing until the trace has run, which reads
        // the size at that moment.
        QMetaObject::invokeMethod(this, [this] { traceChildSize(); }, Qt::QueuedConnection);
    }
    return false;
}

void LinuxHost::traceChildSize()
{
    resizePending_ = false;
    if (!window_)
        return;
    // Widget sizes are in logical pixels: 800 x 600 at a ratio of 1.5 is logged as 1200 x 900.
    const qreal ratio = window_->devicePixelRatioF();
    writeDiagnosticLine(QStringLiteral("apply child size %1 x %2")
                            .arg(qRound(window_->width() * ratio))
                            .arg(qRound(window_->height() * ratio)));
}

void LinuxHost::post(WindowEvent event)
{
    QMetaObject::invokeMethod(this, [this, event] { deliver(event); }, Qt::QueuedConnection);
}

void LinuxHost::deliver(WindowEvent event)
{
    if (!channel_)
        return;
    channel_->invokeMethod(event == WindowEvent::minimized ? QStringLiteral("minimized")
                                                           : QStringLiteral("sessionLocked"));
}

} // namespace platform

#include "moc_linux_host.cpp"
