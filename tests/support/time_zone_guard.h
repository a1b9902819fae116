#pragma once

#include <QByteArray>

#include <ctime>

// Sets the process time zone (TZ) for one test and restores it afterwards.
class TimeZoneGuard {
public:
    explicit TimeZoneGuard(const char* zone) : had_(qEnvironmentVariableIsSet("TZ")), old_(qgetenv("TZ"))
    {
        qputenv("TZ", zone);
        tzset();
    }
    ~TimeZoneGuard()
    {
        if (had_)
            qputenv("TZ", old_);
        else
            qunsetenv("TZ");
        tzset();
    }
    TimeZoneGuard(const TimeZoneGuard&) = delete;
    TimeZoneGuard& operator=(const TimeZoneGuard&) = delete;

private:
    bool had_;
    QByteArray old_;
};
