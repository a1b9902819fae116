#include "host/abort_handler_linux.h"

#include "app/platform/native_log.h"
#include "host/abort_line.h"

#include <cerrno>
#include <csignal>
#include <ctime>
#include <fcntl.h>
#include <unistd.h>

namespace host {

namespace {

static_assert(std::atomic<int>::is_always_lock_free, "the handler reads the UTC offset lock-free");

// Written once before the handler is installed, only read by it afterwards.
volatile int abortLogFile = -1;

void onAbort(int)
{
    const int savedErrno = errno;
    char line[160];
    const std::size_t length = formatAbortLine(
        line, sizeof line, static_cast<long long>(time(nullptr)),
        platform::utcOffsetOfLastLine.load(std::memory_order_relaxed));
    if (length > 0) {
        if (abortLogFile >= 0 && write(abortLogFile, line, length) < 0) {
        }
        if (write(STDERR_FILENO, line, length) < 0) {
        }
    }
    struct sigaction defaultAction = {};
    defaultAction.sa_handler = SIG_DFL;
    sigemptyset(&defaultAction.sa_mask);
    sigaction(SIGABRT, &defaultAction, nullptr);
    // SIGABRT stays blocked while this handler runs: the signal raised here ends the process as
    // soon as the handler returns, also when it came from kill or raise rather than abort.
    raise(SIGABRT);
    errno = savedErrno;
}

} // namespace

bool installAbortHandler(const char* logPath)
{
    if (abortLogFile < 0 && logPath && *logPath)
        abortLogFile = open(logPath, O_WRONLY | O_APPEND | O_CREAT | O_CLOEXEC, 0600);
    struct sigaction action = {};
    action.sa_handler = onAbort;
    sigemptyset(&action.sa_mask);
    const bool installed = sigaction(SIGABRT, &action, nullptr) == 0;
    return installed && abortLogFile >= 0;
}

} // namespace host
