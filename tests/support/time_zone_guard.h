#pragma once

#include "support/scoped_env.h"

#include <ctime>
#include <optional>

// Sets the process time zone (TZ) for one test and restores it afterwards.
class TimeZoneGuard {
public:
    explicit TimeZoneGuard(const char* zone) : zone_(std::in_place, "TZ", zone) { tzset(); }
    ~TimeZoneGuard()
    {
        zone_.reset();
        tzset();
    }
    TimeZoneGuard(const TimeZoneGuard&) = delete;
    TimeZoneGuard& operator=(const TimeZoneGuard&) = delete;

private:
    // Held in an optional so the destructor can restore TZ before it calls tzset().
    std::optional<ScopedEnv> zone_;
};
