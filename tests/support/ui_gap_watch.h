#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>
#include <cstdio>

#include <fcntl.h>
#include <unistd.h>

// A gap the event loop does not show unless work blocks it, measured without the thread's waits
// for a processor (UiGapWatch::longestOwnMs). The tests that use it give their job an input that
// takes well over a second when its heavy step runs on the UI thread.
inline constexpr double kBlockedEventLoopMs = 500;

#if defined(__SANITIZE_ADDRESS__)
inline constexpr bool kSanitizedBuild = true;
#elif defined(__has_feature)
inline constexpr bool kSanitizedBuild = __has_feature(address_sanitizer);
#else
inline constexpr bool kSanitizedBuild = false;
#endif

// The size of such an input for this build. The sanitizers make every step several times slower,
// so there a quarter of the input blocks the event loop as long as the whole does in a plain
// build: the sanitized suite takes the quarter and stays affordable.
constexpr int inputSizedForThisBuild(int count)
{
    return kSanitizedBuild ? count / 4 : count;
}

// How long the thread that makes it (the UI thread) goes without running its event loop: a 5 ms
// timer notes the longest time between two of its ticks, and between the start and the first
// tick, for as long as the watch lives. Work that blocks the event loop shows as a long gap.
//
// On a busy machine a gap also holds the time the thread was ready to run but waited for a
// processor, which other programs' load decides: on two busy cores that alone reaches seconds. The
// watch notes that wait too (the kernel counts it per thread), so that what the thread's own work
// and waits cost can be told apart from it.
class UiGapWatch {
public:
    UiGapWatch()
        : schedStat_(::open("/proc/thread-self/schedstat", O_RDONLY | O_CLOEXEC))
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        lastWaited_ = waitedForProcessorNs();
        clock_.start();
        timer_.start();
    }
    ~UiGapWatch()
    {
        if (schedStat_ >= 0)
            ::close(schedStat_);
    }
    UiGapWatch(const UiGapWatch&) = delete;
    UiGapWatch& operator=(const UiGapWatch&) = delete;

    // The longest gap so far in milliseconds, the time since the last tick included: what a user
    // sees, which the benchmark reports. A test asserts longestOwnMs() instead, which the machine's
    // load does not decide.
    double longestMs() const { return std::max(longest_, double(clock_.nsecsElapsed() - last_) / 1e6); }

    // The longest gap less the time within it that the thread waited for a processor: the part
    // the thread itself spent working or blocked. The same as longestMs() where the kernel does
    // not count that wait.
    double longestOwnMs() const
    {
        return std::max(longestOwn_, ownMs(clock_.nsecsElapsed() - last_, waitedForProcessorNs() - lastWaited_));
    }

private:
    void tick()
    {
        const qint64 now = clock_.nsecsElapsed();
        const qint64 waited = waitedForProcessorNs();
        longest_ = std::max(longest_, double(now - last_) / 1e6);
        longestOwn_ = std::max(longestOwn_, ownMs(now - last_, waited - lastWaited_));
        last_ = now;
        lastWaited_ = waited;
    }

    static double ownMs(qint64 gapNs, qint64 waitedNs) { return double(std::max<qint64>(0, gapNs - waitedNs)) / 1e6; }

    // Nanoseconds the watched thread (the one that made the watch: the file opened is its own)
    // has spent ready to run but not running, since it started; 0 where the kernel does not say.
    // The second figure of the thread's schedstat.
    qint64 waitedForProcessorNs() const
    {
        char text[96] = {};
        if (schedStat_ < 0 || ::pread(schedStat_, text, sizeof text - 1, 0) <= 0)
            return 0;
        long long running = 0;
        long long waiting = 0;
        return std::sscanf(text, "%lld %lld", &running, &waiting) == 2 ? waiting : 0;
    }

    int schedStat_;
    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    qint64 lastWaited_ = 0;
    double longest_ = 0;
    double longestOwn_ = 0;
};
