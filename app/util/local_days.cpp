#include "app/util/local_days.h"

#include <QDateTime>
#include <QTimeZone>

namespace {

constexpr qint64 kMsecsPerDay = 86'400'000;
constexpr qint64 kEpochJulianDay = 2'440'588; // 1970-01-01

qint64 floorDiv(qint64 a, qint64 b)
{
    const qint64 q = a / b;
    return (a % b != 0 && (a < 0) != (b < 0)) ? q - 1 : q;
}

QDateTime qtLocal(qint64 msecsSinceEpoch)
{
    return QDateTime::fromMSecsSinceEpoch(msecsSinceEpoch, Qt::LocalTime);
}

// The job open on this thread, innermost first.
thread_local JobLocalDays* openJob = nullptr;

} // namespace

LocalDays::LocalDays() : zone_(QTimeZone::systemTimeZoneId()) {}

bool LocalDays::inCurrentZone() const
{
    return zone_ == QTimeZone::systemTimeZoneId();
}

std::optional<qint64> LocalDays::start(qint64 julianDay)
{
    auto found = starts_.constFind(julianDay);
    if (found == starts_.cend()) {
        const QDateTime start = QDate::fromJulianDay(julianDay).startOfDay();
        found = starts_.insert(julianDay, start.isValid() ? std::optional(start.toMSecsSinceEpoch()) : std::nullopt);
    }
    return *found;
}

qint64 LocalDays::startOf(QDate date)
{
    if (const std::optional<qint64> memo = date.isValid() ? start(date.toJulianDay()) : std::nullopt)
        return *memo;
    return date.startOfDay().toMSecsSinceEpoch();
}

const LocalDays::Day* LocalDays::day(qint64 julianDay)
{
    auto found = days_.constFind(julianDay);
    if (found == days_.cend()) {
        const std::optional<qint64> start = this->start(julianDay);
        const std::optional<qint64> end = this->start(julianDay + 1);
        if (!start || !end)
            return nullptr;
        Day day{*start, *end, std::nullopt};
        // A change of offset within a day (or at its start, which then falls in a gap) makes it
        // shorter or longer: a day of 24 hours keeps the offset at its start, its midnight read as
        // UTC less the instant it starts.
        const qint64 offset = (julianDay - kEpochJulianDay) * kMsecsPerDay - day.start;
        if (day.end - day.start == kMsecsPerDay && offset % 1000 == 0)
            day.offset = int(offset / 1000);
        found = days_.insert(julianDay, day);
    }
    return &*found;
}

std::optional<qint64> LocalDays::julianDayAt(qint64 msecsSinceEpoch)
{
    // The day the offset met last gives, else the one before or after it; more steps, or a day of
    // its own offset none, are left to Qt.
    qint64 julianDay = floorDiv(msecsSinceEpoch + lastOffset_, kMsecsPerDay) + kEpochJulianDay;
    for (int step = 0; step < 3; ++step) {
        const Day* day = this->day(julianDay);
        if (!day)
            return std::nullopt;
        if (msecsSinceEpoch < day->start) {
            --julianDay;
        } else if (msecsSinceEpoch >= day->end) {
            ++julianDay;
        } else {
            if (!day->offset)
                return std::nullopt;
            lastOffset_ = qint64(*day->offset) * 1000;
            return julianDay;
        }
    }
    return std::nullopt;
}

QDate LocalDays::dateAt(qint64 msecsSinceEpoch)
{
    if (const std::optional<qint64> julianDay = julianDayAt(msecsSinceEpoch))
        return QDate::fromJulianDay(*julianDay);
    return qtLocal(msecsSinceEpoch).date();
}

int LocalDays::offsetAt(qint64 msecsSinceEpoch)
{
    if (julianDayAt(msecsSinceEpoch))
        return int(lastOffset_ / 1000);
    return qtLocal(msecsSinceEpoch).offsetFromUtc();
}

JobLocalDays::JobLocalDays() : outer_(openJob)
{
    openJob = this;
}

JobLocalDays::JobLocalDays(const LocalDays& kept) : JobLocalDays()
{
    if (kept.inCurrentZone())
        days_ = kept;
}

JobLocalDays::~JobLocalDays()
{
    openJob = outer_;
}

qint64 localStartOfDay(QDate date)
{
    return openJob ? openJob->days_.startOf(date) : date.startOfDay().toMSecsSinceEpoch();
}

QDate localDateAt(qint64 msecsSinceEpoch)
{
    return openJob ? openJob->days_.dateAt(msecsSinceEpoch) : qtLocal(msecsSinceEpoch).date();
}

int localOffsetAt(qint64 msecsSinceEpoch)
{
    return openJob ? openJob->days_.offsetAt(msecsSinceEpoch) : qtLocal(msecsSinceEpoch).offsetFromUtc();
}
