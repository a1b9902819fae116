#pragma once

namespace ui {

// The number of drop-down menus and suggestion lists open in the application. A panel adds one
// when it opens; its closing takes the one away only after the event being handled now, so that
// a back request that closes a panel still finds it counted and leaves the screen in place.
class AppDropdownTracker {
public:
    static int openCount();
    // A panel has opened.
    static void opened();
    // A panel has closed: the count drops once the current event has been handled.
    static void closed();
    // A panel went away with its control: the count drops at once.
    static void closedNow();
};

} // namespace ui
