#pragma once

#include <QApplication>

// The application object: an exception that escapes an event handler is recorded in the
// diagnostic log instead of ending the program, and the event counts as not handled.
class GuardedApplication : public QApplication {
public:
    GuardedApplication(int& argc, char** argv);
    bool notify(QObject* receiver, QEvent* event) override;
};
