#include "host/abort_line.h"

#include <QDateTime>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <string>

namespace {

std::string abortLine(long long seconds, int offset)
{
    char buffer[160];
    const std::size_t length = host::formatAbortLine(buffer, sizeof buffer, seconds, offset);
    return std::string(buffer, length);
}

std::string stampOf(long long seconds, int offset)
{
    return abortLine(seconds, offset).substr(0, 19);
}

TEST(AbortLineTest, line_isTheStampTheWordNativeTheSentenceAndALineFeed)
{
    EXPECT_EQ(abortLine(0, 0), "1970-01-01T00:00:00 native abort (SIGABRT). Last lines above are the "
                               "resize that led here.\n");
}

TEST(AbortLineTest, stamp_isTheLocalTimeFromTheOffset)
{
    const struct {
        const char* utc;
        int offset;
        const char* expected;
    } cases[] = {
        {"2027-01-03T09:05:07", 0, "2027-01-03T09:05:07"},
        {"2027-01-03T09:05:07", 3600, "2027-01-03T10:05:07"},
        {"2026-01-01T00:30:00", -3600, "2025-12-31T23:30:00"},  // back over the year's end
        {"2024-02-28T23:30:00", 1800, "2024-02-29T00:00:00"},   // into a leap day
        {"2023-02-28T23:30:00", 1800, "2023-03-01T00:00:00"},   // no leap day
        {"2100-02-28T23:59:59", 1, "2100-03-01T00:00:00"},      // a century without one
        {"2000-02-28T23:59:59", 1, "2000-02-29T00:00:00"},      // a 400th year with one
        {"1969-12-31T23:59:59", 0, "1969-12-31T23:59:59"},      // before the epoch
        {"2026-06-30T20:00:00", 14 * 3600, "2026-07-01T10:00:00"},
    };
    for (const auto& c : cases) {
        // The text is a UTC time, whatever the machine's zone.
        const QDateTime written = QDateTime::fromString(QString::fromLatin1(c.utc), Qt::ISODate);
        const QDateTime asUtc(written.date(), written.time(), QTimeZone::utc());
        EXPECT_EQ(stampOf(asUtc.toSecsSinceEpoch(), c.offset), c.expected) << c.utc << " " << c.offset;
    }
}

TEST(AbortLineTest, stamp_agreesWithTheCalendarOverFourHundredYears)
{
    // A step just over a day walks through every time of day, month length and leap rule.
    const long long start = QDateTime(QDate(1900, 1, 1), QTime(0, 0), QTimeZone::utc()).toSecsSinceEpoch();
    for (long long seconds = start; seconds < start + 400LL * 366 * 86400; seconds += 86400 + 3607) {
        const std::string expected =
            QDateTime::fromSecsSinceEpoch(seconds, QTimeZone::utc()).toString(Qt::ISODate).left(19).toStdString();
        ASSERT_EQ(stampOf(seconds, 0), expected);
    }
}

TEST(AbortLineTest, bufferTooSmall_givesNothing)
{
    const std::size_t full = abortLine(0, 0).size();
    char buffer[160];
    EXPECT_EQ(host::formatAbortLine(buffer, full - 1, 0, 0), 0u);
    EXPECT_EQ(host::formatAbortLine(buffer, full, 0, 0), full);
}

} // namespace
