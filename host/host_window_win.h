#pragma once

#include "app/app_view.h"
#include "app/platform/method_channel.h"
#include "host/engine_project_win.h"
#include "host/win32_window_win.h"

#include <memory>

namespace host {

// Posted to the main window for a window event: wParam 1 when it was minimised, 2 when the
// session was locked.
inline constexpr UINT WindowEventMessage = WM_APP + 7;

// The program's main window on Windows: makes the application's view from the project and keeps
// it as its child, opens the window-event channel, registers for the session's changes, shows
// itself once the first frame is painted, and tells the application when it is minimised or the
// session is locked. The services that native plug-ins would bring live inside the application
// module here, so there are none to register.
class HostWindow : public Win32Window {
public:
    explicit HostWindow(EngineProject project);
    ~HostWindow() override;

    // Restores the window if it was minimised and makes it the foreground window.
    void ComeForward();

protected:
    LRESULT HandleWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
    bool OnWindowCreated() override;
    void OnWindowDestroyed() override;

private:
    EngineProject project_;
    std::unique_ptr<AppView> view_;
    std::unique_ptr<platform::MethodChannel> channel_;
    // The window registered for session notifications; none while not registered.
    HWND sessionNotificationWindow_ = nullptr;
};

} // namespace host
