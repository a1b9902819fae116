#pragma once

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

// A gap the event loop does not show unless work blocks it. Generous, so that a loaded machine
// does not reach it; the tests that use it give their job an input that takes well over a second
// when its heavy step runs on the UI thread.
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
class UiGapWatch {
public:
    UiGapWatch()
    {
        timer_.setTimerType(Qt::PreciseTimer);
        timer_.setInterval(5);
        QObject::connect(&timer_, &QTimer::timeout, [this] { tick(); });
        clock_.start();
        timer_.start();
    }

    // The longest gap so far in milliseconds, the time since the last tick included.
    double longestMs() const { return std::max(longest_, double(clock_.nsecsElapsed() - last_) / 1e6); }

private:
    void tick()
    {
        const qint64 now = clock_.nsecsElapsed();
        longest_ = std::max(longest_, double(now - last_) / 1e6);
        last_ = now;
    }

    QTimer timer_;
    QElapsedTimer clock_;
    qint64 last_ = 0;
    double longest_ = 0;
};
