#include "app/util/local_days.h"

#include "support/time_zone_guard.h"

#include <QDateTime>
#include <QFileInfo>
#include <gtest/gtest.h>

namespace {

class LocalDaysTest : public ::testing::TestWithParam<const char*> {};

// Every answer is Qt's own for the same value, over two centuries of days, at each day's start
// and several hours of each: zones with daylight saving that starts at midnight (São Paulo,
// Havana), half-hour offsets and changes (Lord Howe, Tehran), a day a zone left out (Apia,
// 2011-12-30), and saving time in winter (Dublin).
TEST_P(LocalDaysTest, givesWhatQtsLocalTimeGives)
{
    if (!QFileInfo::exists(QStringLiteral("/usr/share/zoneinfo/") + QString::fromLatin1(GetParam())))
        GTEST_SKIP() << "this machine has no zone data for " << GetParam();
    const TimeZoneGuard zone(GetParam());
    LocalDays days;
    int compared = 0;
    for (QDate date(1890, 1, 1); date.year() < 2110; date = date.addDays(1)) {
        // Every day in the years the zones changed most, one in five elsewhere.
        if ((date.year() < 1980 || date.year() > 2030) && date.toJulianDay() % 5 != 0)
            continue;
        const qint64 start = date.startOfDay().toMSecsSinceEpoch();
        const qint64 kept = days.startOf(date);
        if (kept != start) {
            // Where midnight comes twice, which of the two Qt gives depends on the conversions
            // before it (the C library's); the memo keeps the one Qt gave first.
            const QDateTime keptLocal = QDateTime::fromMSecsSinceEpoch(kept, Qt::LocalTime);
            ASSERT_EQ(keptLocal.date(), date) << qPrintable(date.toString());
            ASSERT_EQ(keptLocal.time(), QDateTime::fromMSecsSinceEpoch(start, Qt::LocalTime).time())
                << qPrintable(date.toString());
        }
        const qint64 utcMidnight = QDateTime(date, QTime(0, 0), Qt::UTC).toMSecsSinceEpoch();
        // The day's first instant and the last before it, and instants through the UTC day.
        for (const qint64 at : {start - 1, start, utcMidnight + 1'234, utcMidnight + 3'601'234, utcMidnight + 7'201'234,
                                utcMidnight + 10'801'234, utcMidnight + 43'201'234, utcMidnight + 82'801'234}) {
            const QDateTime qt = QDateTime::fromMSecsSinceEpoch(at, Qt::LocalTime);
            ASSERT_EQ(days.offsetAt(at), qt.offsetFromUtc()) << qPrintable(qt.toString(Qt::ISODate));
            ASSERT_EQ(days.dateAt(at), qt.date()) << qPrintable(qt.toString(Qt::ISODate));
            ++compared;
        }
    }
    EXPECT_GT(compared, 100'000);
}

INSTANTIATE_TEST_SUITE_P(Zones, LocalDaysTest,
                         ::testing::Values("UTC", "America/New_York", "America/Sao_Paulo", "America/Havana",
                                           "Australia/Lord_Howe", "Asia/Tehran", "Pacific/Apia", "Europe/Dublin"),
                         [](const ::testing::TestParamInfo<const char*>& info) {
                             std::string name = info.param;
                             for (char& c : name) {
                                 if (c == '/')
                                     c = '_';
                             }
                             return name;
                         });

} // namespace
