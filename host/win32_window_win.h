#pragma once

#include "host/main_window_geometry.h"

#include <windows.h>

#include <string>

namespace host {

// Posted to the window after a size change, so that a burst of them resizes the child once.
inline constexpr UINT ApplyChildSizeMessage = WM_APP + 1;

// The base of the host's top-level window: registers the window class once per process, creates
// a DPI-scaled overlapped window that stays hidden until shown, routes its messages to
// HandleWindowMessage, keeps one child window sized to the client area (once per burst of size
// changes), follows the user's light or dark app theme in the title bar, and posts the quit
// message when it is destroyed and so asked.
class Win32Window {
public:
    Win32Window();
    virtual ~Win32Window();
    Win32Window(const Win32Window&) = delete;
    Win32Window& operator=(const Win32Window&) = delete;

    // Creates the window with the title at the origin and size in logical pixels, scaled to the
    // monitor nearest the origin, then runs OnWindowCreated. False when either fails.
    bool Create(const std::wstring& title, LogicalPoint origin, LogicalSize size);
    // Shows the window in its normal state; whether it was visible before.
    bool Show();
    // Ends the window; the last window object also unregisters the window class.
    void Destroy();
    void SetQuitWhenClosed(bool quitWhenClosed);
    RECT ClientRect() const;
    HWND WindowHandle() const;
    // Makes the window the child content of this one, sized to the client area and focused.
    void AttachChildView(HWND child);
    // Sizes the child to the client area, with a line in the diagnostic log.
    void ApplyChildSize();

protected:
    virtual LRESULT HandleWindowMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    // The creation step of a derived window; false makes Create fail.
    virtual bool OnWindowCreated();
    virtual void OnWindowDestroyed();

private:
    static LRESULT CALLBACK WindowProcedure(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
    LRESULT HandleDpiChange(HWND window, const RECT* suggested);

    bool quitWhenClosed_ = false;
    bool childResizePending_ = false;
    HWND window_ = nullptr;
    HWND child_ = nullptr;
};

// Sets the window's title bar dark when the user's "AppsUseLightTheme" is 0 and light for any
// other value; leaves it as it is when the value cannot be read.
void ApplyTitleBarTheme(HWND window);

} // namespace host
