#pragma once

#include "support/scoped_env.h"

#include <ctime>
#include <optional>
#include <ostream>

// A zone that a test of dates runs in; tz is the TZ value, none for the machine's own zone.
struct TestZone {
    const char* name;
    const char* tz;
};

// The machine's own zone, one west of UTC and one east of it: this machine and CI run in UTC,
// where a day read or written in UTC instead of local time looks right. POSIX writes an offset
// with its sign reversed: "UTC+10" is ten hours behind UTC.
inline constexpr TestZone kDateTestZones[] = {
    {"machineZone", nullptr},
    {"westOfUtc", "UTC+10"},
    {"eastOfUtc", "UTC-13"},
};

// A test that fails shows the zone by its name.
inline void PrintTo(const TestZone& zone, std::ostream* out) { *out << zone.name; }

// Sets the process time zone (TZ) for one test and restores it afterwards.
class TimeZoneGuard {
public:
    explicit TimeZoneGuard(const char* zone) : zone_(std::in_place, "TZ", zone) { tzset(); }
    // The machine's own zone sets nothing.
    explicit TimeZoneGuard(const TestZone& zone)
    {
        if (zone.tz) {
            zone_.emplace("TZ", zone.tz);
            tzset();
        }
    }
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
