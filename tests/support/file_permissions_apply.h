#pragma once

#include <linux/capability.h>
#include <sys/syscall.h>
#include <unistd.h>

// While it lives, the calling thread is held to files' permissions as any user is: a test that
// runs as root (as CI does) would otherwise open a file that its user may not open. Elsewhere it
// changes nothing. Linux keeps capabilities per thread, so the other threads keep theirs.
class FilePermissionsApply {
public:
    FilePermissionsApply()
    {
        header_.version = _LINUX_CAPABILITY_VERSION_3;
        header_.pid = 0;
        if (::syscall(SYS_capget, &header_, saved_) != 0)
            return;
        __user_cap_data_struct lowered[2] = {saved_[0], saved_[1]};
        for (const int capability : {CAP_DAC_OVERRIDE, CAP_DAC_READ_SEARCH, CAP_FOWNER})
            lowered[capability / 32].effective &= ~(1u << (capability % 32));
        lowered_ = ::syscall(SYS_capset, &header_, lowered) == 0;
    }
    ~FilePermissionsApply()
    {
        if (lowered_)
            (void)::syscall(SYS_capset, &header_, saved_);
    }
    FilePermissionsApply(const FilePermissionsApply&) = delete;
    FilePermissionsApply& operator=(const FilePermissionsApply&) = delete;

private:
    __user_cap_header_struct header_{};
    __user_cap_data_struct saved_[2]{};
    bool lowered_ = false;
};
