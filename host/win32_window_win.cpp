/*
 * Ties one native top-level window to a C++ object and passes its messages to a virtual handler.
 * Creation gives the system the object's pointer, which comes back with WM_NCCREATE and is kept in
 * the window's user data, where the static procedure finds it for later messages. Size changes are
 * answered with a posted message, so the child view is moved once a burst is over. Destruction may
 * begin with the object or with the system, and both ways run the same clean-up. A count of live
 * objects decides when the shared window class is given up.
 */
#include "host/win32_window_win.h"

#include "host/host_log_win.h"

#include <dwmapi.h>
#include <shellscalingapi.h>

#include <cwchar>

namespace host {

namespace {

constexpr wchar_t windowClassName[] = L"RUNNER_WIN32_WINDOW";
constexpr int programIconResource = 101;
constexpr double defaultDpi = 96.0;
// The window manager's immersive dark mode attribute.
constexpr DWORD immersiveDarkModeAttribute = 20;
constexpr int numberedLineUnits = 160;

// Counts window objects, not native windows: an object whose window has been closed still keeps
// the class registered.
int liveWindowCount = 0;

// Registers the window class once, and unregisters it when the last window object is gone.
class WindowClassRegistrar {
public:
    static WindowClassRegistrar& instance()
    {
        static WindowClassRegistrar registrar;
        return registrar;
    }

    void ensureRegistered(WNDPROC procedure)
    {
        // Later windows share the class and the procedure of the first call. After unregister has
        // cleared the flag, the next window registers the class again.
        if (registered_)
            return;
        WNDCLASSW windowClass = {};
        windowClass.style = CS_HREDRAW | CS_VREDRAW;
        windowClass.lpfnWndProc = procedure;
        windowClass.hInstance = GetModuleHandleW(nullptr);
        windowClass.hIcon = LoadIconW(windowClass.hInstance, MAKEINTRESOURCEW(programIconResource));
        windowClass.hCursor = LoadCursorW(nullptr, MAKEINTRESOURCEW(32512)); // the arrow
        windowClass.lpszClassName = windowClassName;
        RegisterClassW(&windowClass);
        registered_ = true;
    }

    void unregister()
    {
        UnregisterClassW(windowClassName, GetModuleHandleW(nullptr));
        registered_ = false;
    }

private:
    bool registered_ = false;
};

// Lets the frame and the title bar scale with the monitor's DPI, where the system offers it.
void enableNonClientDpiScaling(HWND window)
{
    HMODULE user32 = LoadLibraryW(L"User32.dll");
    if (!user32)
        return;
    using EnableNonClientDpiScaling = BOOL(WINAPI*)(HWND);
    if (auto enable = reinterpret_cast<EnableNonClientDpiScaling>(
            reinterpret_cast<void*>(GetProcAddress(user32, "EnableNonClientDpiScaling"))))
        enable(window);
    FreeLibrary(user32);
}

// The monitor's DPI as a multiple of 96: 144 gives 1.5. A failed query gives 1.0, so the window
// opens unscaled.
double monitorScale(POINT origin)
{
    HMONITOR monitor = MonitorFromPoint(origin, MONITOR_DEFAULTTONEAREST);
    UINT dpiX = UINT(defaultDpi), dpiY = UINT(defaultDpi);
    if (FAILED(GetDpiForMonitor(monitor, MDT_EFFECTIVE_DPI, &dpiX, &dpiY)))
        return 1.0;
    return dpiX / defaultDpi;
}

} // namespace

Win32Window::Win32Window()
{
    ++liveWindowCount;
}

Win32Window::~Win32Window()
{
    // The count drops first, so that Destroy finds zero for the last object and unregisters the
    // class. Virtual calls made from here reach this class's versions and not a derived one's, so
    // a derived window has to release its own parts in its own destructor.
    --liveWindowCount;
    Destroy();
}

bool Win32Window::Create(const std::wstring& title, LogicalPoint origin, LogicalSize size)
{
    // A second Create on the same object ends its earlier window first. This object is already
    // counted, so the class stays registered.
    Destroy();
    WindowClassRegistrar::instance().ensureRegistered(WindowProcedure);
    // At a scale of 1.5 the origin 10, 10 becomes 15, 15 and the size 1280 x 720 becomes 1920 x
    // 1080.
    const double scale = monitorScale(POINT{origin.x, origin.y});
    HWND window = CreateWindowExW(0, windowClassName, title.c_str(), WS_OVERLAPPEDWINDOW,
                                  int(origin.x * scale), int(origin.y * scale), int(size.width * scale),
                                  int(size.height * scale), nullptr, nullptr, GetModuleHandleW(nullptr), this);
    if (!window)
        return false;
    ApplyTitleBarTheme(window);
    return OnWindowCreated();
}

bool Win32Window::Show()
{
    return ShowWindow(window_, SW_SHOWNORMAL) != FALSE;
}

// The member is cleared before DestroyWindow, which sends WM_DESTROY before it returns; the
// handler calls Destroy again, and the null member keeps that call from destroying the window
// twice. OnWindowDestroyed thus runs more than once for one window, and also when there is no
// window yet, so an override has to bear repeated calls.
void Win32Window::Destroy()
{
    OnWindowDestroyed();
    if (window_) {
        HWND window = window_;
        window_ = nullptr;
        DestroyWindow(window);
    }
    if (liveWindowCount == 0)
        WindowClassRegistrar::instance().unregister();
}

void Win32Window::SetQuitWhenClosed(bool quitWhenClosed)
{
    quitWhenClosed_ = quitWhenClosed;
}

RECT Win32Window::ClientRect() const
{
    RECT frame = {};
    GetClientRect(window_, &frame);
    return frame;
}

HWND Win32Window::WindowHandle() const
{
    return window_;
}

void Win32Window::AttachChildView(HWND child)
{
    child_ = child;
    // A window made as a top-level one becomes a child: no frame of its own, clipped by ours.
    const LONG_PTR style = GetWindowLongPtrW(child, GWL_STYLE);
    SetWindowLongPtrW(child, GWL_STYLE, (style & ~LONG_PTR(WS_POPUP | WS_OVERLAPPEDWINDOW)) | WS_CHILD);
    SetParent(child, window_);
    ApplyChildSize();
    if (child_)
        SetFocus(child_);
}

void Win32Window::ApplyChildSize()
{
    if (!window_)
        return;
    const RECT frame = ClientRect();
    const int width = frame.right - frame.left;
    const int height = frame.bottom - frame.top;
    wchar_t line[numberedLineUnits];
    std::swprintf(line, numberedLineUnits, L"apply child size %d x %d", width, height);
    LogHostLine(line);
    // While the client area is empty the child keeps its last size.
    if (width > 0 && height > 0 && child_)
        MoveWindow(child_, frame.left, frame.top, width, height, TRUE);
    else
        LogHostLine(L"skipped child resize (empty client area or no child)");
}

LRESULT Win32Window::HandleWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    switch (message) {
    case WM_DESTROY:
        // The system is already destroying the window, so the handle is dropped first and Destroy
        // runs the clean-up without a second DestroyWindow.
        window_ = nullptr;
        Destroy();
        if (quitWhenClosed_)
            PostQuitMessage(0);
        return 0;
    case WM_SIZE:
        if (wParam == SIZE_MINIMIZED) {
            LogHostLine(L"WM_SIZE minimized; child not resized");
        } else if (!childResizePending_) {
            // Ten size changes before the posted message is handled lead to one resize, which
            // reads the client area as it is by then.
            childResizePending_ = true;
            PostMessageW(window, ApplyChildSizeMessage, 0, 0);
        }
        return 0;
    case ApplyChildSizeMessage:
        // Cleared before the resize, so that a size change arriving during it posts a new message.
        childResizePending_ = false;
        ApplyChildSize();
        return 0;
    case WM_ACTIVATE:
        if (child_)
            SetFocus(child_);
        return 0;
    case WM_DPICHANGED:
        return HandleDpiChange(window, reinterpret_cast<const RECT*>(lParam));
    case WM_DWMCOLORIZATIONCOLORCHANGED:
        ApplyTitleBarTheme(window);
        return 0;
    default:
        return DefWindowProcW(window, message, wParam, lParam);
    }
}

// Takes over the rectangle the system suggests for the new DPI. When that changes the size,
// WM_SIZE follows and brings the child along.
LRESULT Win32Window::HandleDpiChange(HWND window, const RECT* suggested)
{
    if (!suggested) {
        LogHostLine(L"WM_DPICHANGED with no rectangle");
        return 0;
    }
    const LONG width = suggested->right - suggested->left;
    const LONG height = suggested->bottom - suggested->top;
    wchar_t line[numberedLineUnits];
    std::swprintf(line, numberedLineUnits, L"WM_DPICHANGED %ld x %ld", long(width), long(height));
    LogHostLine(line);
    if (width <= 0 || height <= 0)
        LogHostLine(L"WM_DPICHANGED skipped non-positive size");
    else
        SetWindowPos(window, nullptr, suggested->left, suggested->top, width, height,
                     SWP_NOZORDER | SWP_NOACTIVATE);
    return 0;
}

bool Win32Window::OnWindowCreated()
{
    return true;
}

void Win32Window::OnWindowDestroyed() {}

LRESULT CALLBACK Win32Window::WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam)
{
    if (message == WM_NCCREATE) {
        // Messages that arrive before this one find no user data and go to the default procedure.
        // The handle is stored here because messages reach the handler while CreateWindowExW is
        // still running. The default procedure's answer below lets the creation go on.
        const auto* creation = reinterpret_cast<const CREATESTRUCTW*>(lParam);
        auto* self = static_cast<Win32Window*>(creation->lpCreateParams);
        SetWindowLongPtrW(window, GWLP_USERDATA, reinterpret_cast<LONG_PTR>(self));
        enableNonClientDpiScaling(window);
        self->window_ = window;
    } else if (auto* self = reinterpret_cast<Win32Window*>(GetWindowLongPtrW(window, GWLP_USERDATA))) {
        return self->HandleWindowMessage(window, message, wParam, lParam);
    }
    return DefWindowProcW(window, message, wParam, lParam);
}

void ApplyTitleBarTheme(HWND window)
{
    DWORD lightTheme = 0;
    DWORD size = sizeof lightTheme;
    // A value of another registry type counts as unreadable.
    if (RegGetValueW(HKEY_CURRENT_USER, L"Software\\Microsoft\\Windows\\CurrentVersion\\Themes\\Personalize",
                     L"AppsUseLightTheme", RRF_RT_REG_DWORD, nullptr, &lightTheme, &size)
        != ERROR_SUCCESS)
        return;
    const BOOL dark = lightTheme == 0 ? TRUE : FALSE;
    DwmSetWindowAttribute(window, immersiveDarkModeAttribute, &dark, sizeof dark);
}

} // namespace host
