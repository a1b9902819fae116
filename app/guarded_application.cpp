/*
 * Wraps the toolkit's event delivery in a catch-all, so the event loop goes on after a handler
 * throws.
 */
#include "app/guarded_application.h"

#include "app/diagnostics.h"

GuardedApplication::GuardedApplication(int& argc, char** argv) : QApplication(argc, argv) {}

bool GuardedApplication::notify(QObject* receiver, QEvent* event)
{
    try {
        return QApplication::notify(receiver, event);
    } catch (...) {
        // The exception is taken here because std::current_exception is null once the catch block
        // is left.
        DiagnosticLog::record(std::current_exception(), DiagnosticLog::currentStack());
        return false;
    }
}
