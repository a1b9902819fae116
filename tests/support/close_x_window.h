#pragma once

#include <QByteArray>

// Asks the top-level window titled title on the X display to close, as a window manager does
// when the user clicks its close button (WM_DELETE_WINDOW). False when no such window is shown.
bool closeXWindow(const QByteArray& display, const QByteArray& title);
