#pragma once

#include "app/util/job_progress.h"

#include <QObject>

#include <concepts>
#include <functional>
#include <memory>
#include <type_traits>

// Hands a long job's progress to the thread that made the relay (the UI thread), whatever thread
// the job reports from, as queued calls there, in the order sent. A report of a step between a
// stage's first and last that is still waiting to be handed over when the next report comes is
// replaced by it, so the thread never falls behind a job that reports faster than it draws; the
// first and last report of each stage (none done, all done) always arrive. Copies share one
// receiver, released on its own thread once the last copy goes. A relay made without a callback
// reports nothing.
class ProgressRelay {
public:
    using Callback = std::function<void(const JobProgress&)>;

    ProgressRelay() = default;
    template <class F>
        requires(!std::same_as<std::remove_cvref_t<F>, ProgressRelay> && std::invocable<F&, const JobProgress&>)
    ProgressRelay(F callback) : ProgressRelay(Callback(std::move(callback)), 0)
    {
    }

    // Callable from any thread.
    void operator()(const JobProgress& progress) const;

private:
    ProgressRelay(Callback callback, int);

    struct Receiver;

    Callback callback_;
    std::shared_ptr<Receiver> receiver_;
};
