#pragma once

#include <atomic>
#include <memory>

// How a long job ends when the user stopped it: the job throws this where it checks its token,
// after removing what it made, and it reaches the caller unchanged (through runOnWorker and the
// database worker alike). It is no failure: callers catch it before anything that reports one,
// and say nothing. It is deliberately no std::exception, so that no handler of failures takes it.
class Cancelled {};

// The user's wish to stop a long job: the screen that offers Cancel requests it, the job reads it
// between files, pages and chunks, on whatever thread it runs. Copies share one wish.
class CancelToken {
public:
    CancelToken() : requested_(std::make_shared<std::atomic<bool>>(false)) {}

    void request() const { requested_->store(true); }
    bool isRequested() const { return requested_->load(); }
    // Throws Cancelled once the stop has been requested.
    void throwIfRequested() const
    {
        if (isRequested())
            throw Cancelled();
    }

private:
    std::shared_ptr<std::atomic<bool>> requested_;
};
