#pragma once

#include <QCoroTask>
#include <QFuture>
#include <QString>

#include <exception>

class QWidget;

// The plain-text record of every error that escapes the application's own handling: one
// append-only file "diagnostic.log" in the folder "logs" of the data folder, shared with the
// host's own lines. Entries are written one at a time, in the order they were recorded, off the
// UI thread; a failed write is dropped without a word.
class DiagnosticLog {
public:
    // Queues one entry and returns the completion of its write, which nobody needs to wait for.
    static QFuture<void> record(const QString& typeName, const QString& text, const QString& stack);
    static QFuture<void> record(const std::exception& error, const QString& stack);
    // The error held by the pointer; "unknown error" when it holds no std::exception.
    static QFuture<void> record(std::exception_ptr error, const QString& stack);

    // Waits until every queued entry is written. Called before the process ends, so that no write
    // runs while the program's globals are torn down.
    static void finishWrites();

    // Routes the error reports the toolkit and the runtime make (fatal Qt messages, exceptions
    // that end the process) to record. Once per process; later calls do nothing.
    static void install();

    // The window whose size and pixel ratio head each entry; "unknown" while there is none.
    static void setView(QWidget* window);

    // The stack of the calling thread, one frame a line.
    static QString currentStack();

    // The type name of an exception object, demangled.
    static QString typeName(const std::exception& error);
};

// Records the exception being handled, from inside a catch block that deliberately goes on
// without it, as an entry whose text ends with "[passed over: what]". A failure that the user is
// not told about still leaves this trace.
QFuture<void> recordSwallowedFailure(const QString& what);

// Runs a task nobody awaits; an error it ends in goes to the diagnostic log.
void runDetached(QCoro::Task<> task);
