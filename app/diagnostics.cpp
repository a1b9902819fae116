/*
 * Turns errors into redacted text entries and appends them to the diagnostic log from a single
 * background thread. The record overloads narrow down to the one taking strings, which reads the
 * window metrics on the calling thread and queues the write. Hooks for fatal Qt messages and
 * std::terminate feed the same path, but wait for the write because the process is about to end.
 * Window and metrics are shared between threads under one mutex.
 */
#include "app/diagnostics.h"

#include "app/platform/native_log.h"
#include "app/platform/stack_trace.h"
#include "app/util/file_system_error.h"
#include "app/util/type_names.h"

#include <QCoreApplication>
#include <QDateTime>
#include <QFile>
#include <QMutex>
#include <QPointer>
#include <QRegularExpression>
#include <QStringList>
#include <QThread>
#include <QThreadPool>
#include <QWidget>
#include <QWindow>
#include <QPromise>

#include <cmath>

namespace {

constexpr int stackLinesKept = 12;
constexpr qsizetype longestText = 500;

struct ViewMetrics {
    QString size = QStringLiteral("unknown");
    QString ratio = QStringLiteral("unknown");
};

// The view is read on the UI thread only; other threads use the last metrics read there.
QMutex viewMutex;
// A guarded pointer: it becomes null when the window is destroyed, and the metrics read next on
// the UI thread are "unknown" again.
QPointer<QWidget> view;
ViewMetrics lastMetrics;

ViewMetrics readMetrics()
{
    QMutexLocker lock(&viewMutex);
    if (QCoreApplication::instance()
        && QThread::currentThread() == QCoreApplication::instance()->thread()) {
        ViewMetrics metrics;
        if (view) {
            // Sizes are in device pixels: a window of 800 by 600 at ratio 1.25 gives "1000x750"
            // and "1.25".
            const qreal ratio = view->devicePixelRatioF();
            metrics.size = QString::number(std::lround(view->width() * ratio)) + u'x'
                           + QString::number(std::lround(view->height() * ratio));
            metrics.ratio = QString::number(ratio, 'f', 2);
        }
        lastMetrics = metrics;
    }
    return lastMetrics;
}

QThreadPool& writeQueue()
{
    // Allocated and never deleted, so no static destructor tears the pool down while something may
    // still record.
    static QThreadPool* pool = [] {
        auto* p = new QThreadPool;
        // One thread keeps the entries in order and stops two writes from overlapping.
        p->setMaxThreadCount(1);
        p->setExpiryTimeout(-1);
        return p;
    }();
    return *pool;
}

// Runs of four or more ASCII digits become "####"; then a text over 500 UTF-16 units is cut to
// 500 (never inside a surrogate pair) and ends in "…".
QString redact(const QString& text)
{
    static const QRegularExpression digits(QStringLiteral("[0-9]{4,}"));
    QString out = text;
    out.replace(digits, QStringLiteral("####"));
    if (out.size() > longestText) {
        qsizetype cut = longestText;
        // If the unit at index 499 is the first half of a surrogate pair, 499 units are kept
        // instead of 500.
        if (out.at(cut - 1).isHighSurrogate())
            --cut;
        out = out.left(cut) + QChar(0x2026);
    }
    return out;
}

QString buildEntry(const ViewMetrics& metrics, const QString& typeName, const QString& text,
                   const QString& stack)
{
    QStringList stackLines;
    // Blank lines are skipped before counting, so they don't use up the 12 lines kept. Each line
    // is redacted and shortened by itself.
    for (const QString& line : stack.split(u'\n')) {
        if (line.trimmed().isEmpty())
            continue;
        stackLines << redact(line);
        if (stackLines.size() == stackLinesKept)
            break;
    }
    // Only the first line of the text goes into the entry.
    const QString firstLine = text.section(u'\n', 0, 0);
    const QString time = QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-ddTHH:mm:ss.zzz"));
    return time + QStringLiteral(" window=") + metrics.size + QStringLiteral(" dpr=") + metrics.ratio
           + u'\n' + typeName + QStringLiteral(": ") + redact(firstLine) + u'\n'
           + stackLines.join(u'\n') + QStringLiteral("\n---\n");
}

void appendEntry(const ViewMetrics& metrics, const QString& typeName, const QString& text,
                 const QString& stack)
{
    const QString path = platform::diagnosticLogPath();
    if (path.isEmpty())
        throw FileSystemError("no data folder");
    QFile file(path);
    // The permissions apply when this call creates the file, which then only its owner can read
    // and write.
    if (!file.open(QIODevice::WriteOnly | QIODevice::Append, QFile::ReadOwner | QFile::WriteOwner))
        throw FileSystemError("the log cannot be opened");
    const QByteArray bytes = buildEntry(metrics, typeName, text, stack).toUtf8();
    // Writes are buffered, so a full disk may show only at the flush; a short write counts as a
    // failure too.
    if (file.write(bytes) != bytes.size() || !file.flush())
        throw FileSystemError("the log cannot be written");
    file.close();
}

QtMessageHandler previousMessageHandler = nullptr;
std::terminate_handler previousTerminate = nullptr;

void onQtMessage(QtMsgType type, const QMessageLogContext& context, const QString& message)
{
    if (type == QtFatalMsg) {
        try {
            // Waits because Qt ends the process after a fatal message. Waiting rethrows a failed
            // write, which the catch drops so that the message still reaches the previous handler.
            DiagnosticLog::record(QStringLiteral("QtFatalMsg"), message, DiagnosticLog::currentStack())
                .waitForFinished();
        } catch (...) {
        }
    }
    if (previousMessageHandler)
        previousMessageHandler(type, context, message);
    else
        qt_message_output(type, context, message);
}

void onTerminate()
{
    // If recording itself leads to terminate again, the second entry skips it and goes straight on
    // to ending the process.
    static bool entered = false;
    if (!entered) {
        entered = true;
        try {
            DiagnosticLog::record(std::current_exception(), DiagnosticLog::currentStack())
                .waitForFinished();
        } catch (...) {
        }
    }
    if (previousTerminate)
        previousTerminate();
    std::abort();
}

} // namespace

QFuture<void> DiagnosticLog::record(const QString& typeName, const QString& text, const QString& stack)
{
    // Read here and not in the job: the pool's thread could only get the last stored metrics,
    // while a call on the UI thread reads the window as it is now.
    const ViewMetrics metrics = readMetrics();
    // A promise rather than QtConcurrent's own future: waiting on that one may run its job at
    // once on the waiting thread, ahead of the entries queued before it.
    auto promise = std::make_shared<QPromise<void>>();
    promise->start();
    QFuture<void> done = promise->future();
    // The job owns copies of all it needs, so the caller's error may be gone by then. A write
    // failure is stored in the future, and finish runs either way, so a waiter is always released.
    writeQueue().start([promise, metrics, typeName, text, stack] {
        try {
            appendEntry(metrics, typeName, text, stack);
        } catch (...) {
            promise->setException(std::current_exception());
        }
        promise->finish();
    });
    return done;
}

QFuture<void> DiagnosticLog::record(const std::exception& error, const QString& stack)
{
    return record(typeName(error), QString::fromUtf8(error.what()), stack);
}

QFuture<void> DiagnosticLog::record(std::exception_ptr error, const QString& stack)
{
    if (!error)
        return record(QStringLiteral("unknown error"), QString(), stack);
    // Rethrowing is the way to get at the object behind an exception_ptr; its type then selects
    // the handler.
    try {
        std::rethrow_exception(error);
    } catch (const std::exception& e) {
        return record(e, stack);
    } catch (...) {
        const QString type = currentExceptionTypeName();
        return record(type.isEmpty() ? QStringLiteral("unknown error") : type, QString(), stack);
    }
}

void DiagnosticLog::finishWrites()
{
    writeQueue().waitForDone();
}

void DiagnosticLog::install()
{
    static bool installed = false;
    if (installed)
        return;
    installed = true;
    // The handlers replaced here are kept, and the hooks call them after recording, so earlier
    // behaviour still follows.
    previousMessageHandler = qInstallMessageHandler(onQtMessage);
    previousTerminate = std::set_terminate(onTerminate);
}

void DiagnosticLog::setView(QWidget* window)
{
    {
        QMutexLocker lock(&viewMutex);
        view = window;
    }
    // Must stay outside the block above: readMetrics locks the same mutex, which is not recursive.
    // On the UI thread this stores the new window's metrics for other threads.
    readMetrics();
}

QString DiagnosticLog::currentStack()
{
    return platform::currentStackTrace();
}

QString DiagnosticLog::typeName(const std::exception& error)
{
    return readableTypeName(typeid(error).name());
}

QFuture<void> recordSwallowedFailure(const QString& what)
{
    const QString passedOver = QStringLiteral("[passed over: %1]").arg(what);
    // Inside a catch block the throwing frames are already unwound, so this shows where the error
    // was handled, not where it was thrown.
    const QString stack = DiagnosticLog::currentStack();
    try {
        // With no exception in flight nothing is thrown, and control falls through to the "unknown
        // error" entry at the end.
        if (const std::exception_ptr error = std::current_exception())
            std::rethrow_exception(error);
    } catch (const std::exception& error) {
        return DiagnosticLog::record(DiagnosticLog::typeName(error),
                                     QString::fromUtf8(error.what()) + u' ' + passedOver, stack);
    } catch (...) {
        const QString type = currentExceptionTypeName();
        return DiagnosticLog::record(type.isEmpty() ? QStringLiteral("unknown error") : type, passedOver, stack);
    }
    return DiagnosticLog::record(QStringLiteral("unknown error"), passedOver, stack);
}

namespace {

// Takes the task by value so that it lives in this coroutine's frame until it completes.
QCoro::Task<> guarded(QCoro::Task<> task)
{
    try {
        co_await std::move(task);
    } catch (...) {
        DiagnosticLog::record(std::current_exception(), DiagnosticLog::currentStack());
    }
}

} // namespace

void runDetached(QCoro::Task<> task)
{
    // A QCoro task starts at once and keeps running when its Task object is dropped, so the result
    // can be discarded.
    guarded(std::move(task));
}
