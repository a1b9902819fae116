#pragma once

#include <QCoreApplication>
#include <QSocketNotifier>

#include <functional>
#include <memory>

namespace host {

// Ends the program as closing its window does when the system asks it to end: SIGTERM (a logout,
// a shutdown, a kill, the service manager stopping a reminder), SIGHUP (the session or the
// terminal gone) and SIGINT (Ctrl+C in the terminal). The handler only writes the signal's number
// to a socket pair; a notifier on the thread that made this object reads it there and runs the
// end: by default it asks the application to quit, which closes its windows: the running job is
// cancelled, its work folder removed and the collection closed as when the user closes the
// window. One object at a time, while it lives; the earlier handlers come back when it goes.
class EndSignals {
public:
    explicit EndSignals(std::function<void()> end = &QCoreApplication::quit);
    ~EndSignals();
    EndSignals(const EndSignals&) = delete;
    EndSignals& operator=(const EndSignals&) = delete;

    // Whether the handlers are in place (the socket pair and the handlers could be set up).
    bool installed() const { return notifier_ != nullptr; }

private:
    std::unique_ptr<QSocketNotifier> notifier_;
};

} // namespace host
