#pragma once

#include <QByteArray>
#include <QList>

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
