#include "host/end_signals_linux.h"

#include <QCoreApplication>
#include <QSocketNotifier>

#include <array>
#include <cerrno>
#include <csignal>
#include <sys/socket.h>
#include <unistd.h>

namespace host {

namespace {

constexpr std::array<int, 3> endSignals{SIGTERM, SIGHUP, SIGINT};

// The socket pair's ends: the handler writes to the first, the notifier reads the second. Written
// before the handlers are installed and after they are taken away, only read by them.
volatile sig_atomic_t writeEnd = -1;
int readEnd = -1;
// The handlers in place before ours, put back when the object goes.
std::array<struct sigaction, endSignals.size()> earlier{};

void onEndSignal(int number)
{
    const int savedErrno = errno;
    const char byte = char(number);
    // A full pair already holds a wish to end; nothing is lost by dropping this one.
    if (writeEnd >= 0 && write(writeEnd, &byte, 1) < 0) {
    }
    errno = savedErrno;
}

} // namespace

EndSignals::EndSignals(std::function<void()> end)
{
    int ends[2];
    if (writeEnd >= 0 || socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0, ends) != 0)
        return;
    writeEnd = ends[0];
    readEnd = ends[1];
    struct sigaction action = {};
    action.sa_handler = onEndSignal;
    sigemptyset(&action.sa_mask);
    action.sa_flags = SA_RESTART;
    for (std::size_t i = 0; i < endSignals.size(); ++i)
        sigaction(endSignals[i], &action, &earlier[i]);
    notifier_ = std::make_unique<QSocketNotifier>(readEnd, QSocketNotifier::Read);
    QObject::connect(notifier_.get(), &QSocketNotifier::activated, notifier_.get(), [end = std::move(end)] {
        char bytes[16];
        while (read(readEnd, bytes, sizeof bytes) > 0) {
        }
        end();
    });
}

EndSignals::~EndSignals()
{
    if (!notifier_)
        return;
    for (std::size_t i = 0; i < endSignals.size(); ++i)
        sigaction(endSignals[i], &earlier[i], nullptr);
    notifier_.reset();
    const int written = writeEnd;
    writeEnd = -1;
    close(written);
    close(readEnd);
    readEnd = -1;
}

} // namespace host
