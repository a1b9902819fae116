#pragma once

#include <QByteArray>
#include <QDate>
#include <QHash>
#include <QtGlobal>

#include <optional>

// The machine's local days as Qt's local time gives them, each day's start asked of Qt once and
// kept: for a job that converts many values of a few thousand days, where Qt has the system check
// the zone again at every conversion (most of what one costs). A job makes one when it starts and
// drops it when it ends, so it follows a change of the machine's zone from its next start on.
// Each answer is Qt's own for the same value.
class LocalDays {
public:
    // Kept days of the machine's zone as it is now.
    LocalDays();

    // True when the machine's zone is still the one these days were kept in.
    bool inCurrentZone() const;

    // The instant the date's local day starts, as QDate::startOfDay() gives it. Where midnight
    // comes twice, Qt gives either, by the conversions before it (the C library's); the memo
    // keeps the one it gave first.
    qint64 startOf(QDate date);

    // The local date at the instant.
    QDate dateAt(qint64 msecsSinceEpoch);

    // Seconds east of UTC in force at the instant.
    int offsetAt(qint64 msecsSinceEpoch);

private:
    // A local day: the instants it starts and ends, and its one offset, none when the offset
    // changes within it (its values are then asked of Qt one by one).
    struct Day {
        qint64 start = 0;
        qint64 end = 0;
        std::optional<int> offset;
    };

    // The start of the day by its Julian day number, none beyond what Qt converts.
    std::optional<qint64> start(qint64 julianDay);
    // The day by its Julian day number, none when its bounds are beyond what Qt converts.
    const Day* day(qint64 julianDay);
    // The Julian day of the local date at the instant, when it falls in a day of one offset
    // (which it leaves in lastOffset_); none for Qt to answer.
    std::optional<qint64> julianDayAt(qint64 msecsSinceEpoch);

    QByteArray zone_;
    QHash<qint64, std::optional<qint64>> starts_;
    QHash<qint64, Day> days_;
    // The offset of the day found last, in milliseconds: the values of a job mostly fall in
    // nearby days.
    qint64 lastOffset_ = 0;
};

// The local days of the job running on this thread: a job opens one when it starts, and the
// conversions below use it while it is open; without one they ask Qt each time. For code deep in a
// job that is handed no memo of its own (a CSV cell's reading and writing, a stored date-time's text).
class JobLocalDays {
public:
    JobLocalDays();
    // Starts from days an earlier step of the same job kept (an import's plan, for its writing),
    // unless the machine's zone changed since.
    explicit JobLocalDays(const LocalDays& kept);
    ~JobLocalDays();
    JobLocalDays(const JobLocalDays&) = delete;
    JobLocalDays& operator=(const JobLocalDays&) = delete;

    // The days kept so far.
    const LocalDays& days() const { return days_; }

private:
    LocalDays days_;
    JobLocalDays* outer_;

    friend qint64 localStartOfDay(QDate date);
    friend QDate localDateAt(qint64 msecsSinceEpoch);
    friend int localOffsetAt(qint64 msecsSinceEpoch);
};

// LocalDays::startOf of the job open on this thread.
qint64 localStartOfDay(QDate date);

// LocalDays::dateAt of the job open on this thread.
QDate localDateAt(qint64 msecsSinceEpoch);

// LocalDays::offsetAt of the job open on this thread.
int localOffsetAt(qint64 msecsSinceEpoch);
