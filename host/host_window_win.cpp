#include "host/host_window_win.h"

#include "host/host_log_win.h"

#include <wtsapi32.h>

#include <cstdio>

namespace host {

HostWindow::HostWindow(EngineProject project) : project_(std::move(project)) {}

HostWindow::~HostWindow()
{
    channel_.reset();
    view_.reset();
}

void HostWindow::ComeForward()
{
    const HWND window = WindowHandle();
    if (!window)
        return;
    if (IsIconic(window))
        ShowWindow(window, SW_RESTORE);
    SetForegroundWindow(window);
}

bool HostWindow::OnWindowCreated()
{
    if (!Win32Window::OnWindowCreated())
        return false;
    const RECT frame = ClientRect();
    int width = frame.right - frame.left;
    int height = frame.bottom - frame.top;
    if (width < 1 || height < 1) {
        LogHostLine(L"OnCreate client area empty; using 1x1 surface");
        width = 1;
        height = 1;
    }
    view_ = AppView::create(QSize(width, height), project_.entryArguments);
    if (!view_ || !view_->widget()) {
        std::fputs("Failed to create view controller.\n", stderr);
        return false;
    }
    channel_ = view_->openWindowEventChannel();
    // A click on one of the program's reminders brings the window forward as a second start does.
    QObject::connect(&view_->state(), &AppState::comeForwardAsked, view_->widget(), [this] { ComeForward(); });
    if (WTSRegisterSessionNotification(WindowHandle(), NOTIFY_FOR_THIS_SESSION))
        sessionNotificationWindow_ = WindowHandle();
    else
        LogHostLine(L"WTSRegisterSessionNotification failed");
    // The view becomes a child of this window: it needs no frame of its own.
    view_->widget()->setWindowFlags(Qt::FramelessWindowHint);
    AttachChildView(reinterpret_cast<HWND>(view_->nativeWindow()));
    view_->widget()->show();
    // Shown only once there is something to see; the redraw makes sure a next frame comes.
    view_->callAfterNextFrame([this] { Show(); });
    view_->forceRedraw();
    return true;
}

LRESULT HostWindow::HandleWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    // Posted, so the application hears of it after the message that caused it.
    if (message == WM_SIZE && wParam == SIZE_MINIMIZED)
        PostMessageW(window, WindowEventMessage, 1, 0);
    else if (message == WM_WTSSESSION_CHANGE && wParam == WTS_SESSION_LOCK)
        PostMessageW(window, WindowEventMessage, 2, 0);

    if (view_) {
        MSG native = {};
        native.hwnd = window;
        native.message = message;
        native.wParam = wParam;
        native.lParam = lParam;
        qintptr result = 0;
        if (view_->takeHostWindowMessage(&native, &result))
            return LRESULT(result);
    }
    switch (message) {
    case WM_FONTCHANGE:
        if (view_)
            view_->reloadSystemFonts();
        break;
    case WM_EXITSIZEMOVE:
        LogHostLine(L"WM_EXITSIZEMOVE");
        break;
    case WindowEventMessage:
        if (channel_)
            channel_->invokeMethod(wParam == 1 ? QStringLiteral("minimized") : QStringLiteral("sessionLocked"));
        return 0;
    default:
        break;
    }
    return Win32Window::HandleWindowMessage(window, message, wParam, lParam);
}

void HostWindow::OnWindowDestroyed()
{
    // The handle of the window itself is already cleared when it is being destroyed, so the one
    // registered is kept for this.
    if (sessionNotificationWindow_) {
        WTSUnRegisterSessionNotification(sessionNotificationWindow_);
        sessionNotificationWindow_ = nullptr;
    }
    channel_.reset();
    view_.reset();
}

} // namespace host
