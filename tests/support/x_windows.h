#pragma once

#include <QByteArray>
#include <QList>
#include <QStringList>

#include <memory>

struct xcb_connection_t;

// What a test sees and does on an X display, as a window manager or the user would.

// Asks the top-level window titled title on the X display to close, as a window manager does
// when the user clicks its close button (WM_DELETE_WINDOW). False when no such window is shown.
bool closeXWindow(const QByteArray& display, const QByteArray& title);

// The top-level windows shown on the display, from the bottom of the stack to the top.
struct XWindow {
    quint32 id = 0;
    QByteArray title;
    // The process that made it, as it says (_NET_WM_PID); 0 when it does not.
    quint32 pid = 0;
};
QList<XWindow> shownXWindows(const QByteArray& display);

// Whether the window is mapped and so on screen (a window manager unmaps a window it minimises).
bool xWindowMapped(const QByteArray& display, quint32 window);

// Whether a window manager runs on the display (it has set _NET_SUPPORTING_WM_CHECK).
bool windowManagerRuns(const QByteArray& display);

// The window that has the keyboard on the display (the X input focus); 0 when none does.
quint32 focusedXWindow(const QByteArray& display);

// Presses and releases the keys (X key names such as "2" or "Return") on the display's keyboard,
// through the XTEST extension (xdotool), so they go wherever the window system sends keys. False
// when xdotool is missing or failed.
bool typeOnXKeyboard(const QByteArray& display, const QStringList& keys);

// A window of the test's own, titled title, shown over the whole screen on top of every other
// window and given the keyboard focus, as another program the user turned to; gone with the
// object.
class XCoverWindow {
public:
    XCoverWindow(const QByteArray& display, const QByteArray& title);
    ~XCoverWindow();
    XCoverWindow(const XCoverWindow&) = delete;
    XCoverWindow& operator=(const XCoverWindow&) = delete;

    quint32 id() const { return window_; }

private:
    std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> connection_;
    quint32 window_ = 0;
};
