#pragma once

#include <atomic>
#include <memory>

namespace services {

// Asks a running backup write or open to stop at its next chunk. The work then removes what it
// made and ends without a result; stopping is not a failure.
class BackupCancel {
public:
    void request() { requested_ = true; }
    bool requested() const { return requested_; }

private:
    std::atomic<bool> requested_{false};
};

using BackupCancelPtr = std::shared_ptr<BackupCancel>;

// Thrown inside the engine's workers when a cancel request is seen; never reaches a caller.
struct BackupCancelled {};

inline void stopIfCancelled(const BackupCancel* cancel)
{
    if (cancel && cancel->requested())
        throw BackupCancelled{};
}

} // namespace services
