#include "app/data/date_time_value.h"
#include "app/data/row_errors.h"
#include "support/time_zone_guard.h"

#include <gtest/gtest.h>

using namespace data;

namespace {

// 2024-03-05T14:07:09.123Z in microseconds since the epoch.
constexpr qint64 march5 = 1709647629123000;
// 2024-03-01T10:00:00Z in milliseconds since the epoch.
constexpr qint64 march1TenUtcMs = 1709287200000;

TEST(DateTimeValue, utcValue_isWrittenWithMillisecondsAndZ)
{
    EXPECT_EQ(DateTimeValue::utc(march5).toSql(), QStringLiteral("2024-03-05T14:07:09.123Z"));
}

TEST(DateTimeValue, nonZeroMicroseconds_addThreeDigits)
{
    EXPECT_EQ(DateTimeValue::utc(march5 + 456).toSql(), QStringLiteral("2024-03-05T14:07:09.123456Z"));
    EXPECT_EQ(DateTimeValue::utc(march5 + 456).toString(), QStringLiteral("2024-03-05 14:07:09.123456Z"));
}

struct LocalCase {
    const char* zone;
    qint64 micros;
    const char* stored;
};

// Names each case after its zone, so test names stay the same from one build to the next.
void PrintTo(const LocalCase& c, std::ostream* out)
{
    *out << c.zone;
}

class LocalWrite : public ::testing::TestWithParam<LocalCase> {};

TEST_P(LocalWrite, localValue_isWrittenAsWallClockWithOffset)
{
    const LocalCase& c = GetParam();
    TimeZoneGuard zone(c.zone);
    const DateTimeValue value = DateTimeValue::local(c.micros);
    EXPECT_EQ(value.toSql(), QString::fromUtf8(c.stored));
    const DateTimeValue back = DateTimeValue::fromSql(value.toSql());
    EXPECT_EQ(back, value);
    EXPECT_FALSE(back.isUtc());
}

INSTANTIATE_TEST_SUITE_P(
    Zones, LocalWrite,
    ::testing::Values(
        // 2024-01-15T12:00:00Z
        LocalCase{"America/St_Johns", 1705320000000000, "2024-01-15T08:30:00.000 -03:30"},
        LocalCase{"Asia/Kathmandu", 1705320000000000, "2024-01-15T17:45:00.000 +05:45"},
        LocalCase{"UTC", 1705320000000000, "2024-01-15T12:00:00.000 +00:00"},
        // 2024-06-30T22:00:00Z is midnight of 1 July in Berlin's summer time.
        LocalCase{"Europe/Berlin", 1719784800000000, "2024-07-01T00:00:00.000 +02:00"},
        LocalCase{"America/New_York", march5 + 7, "2024-03-05T09:07:09.123007 -05:00"}));

TEST(DateTimeValue, localOffsetNotWholeMinutes_isWrittenInUtcForm)
{
    // Amsterdam kept local mean time (+00:19:32) in 1900.
    TimeZoneGuard zone("Europe/Amsterdam");
    const DateTimeValue value = DateTimeValue::fromLocal(QDate(1900, 1, 1), QTime(12, 0));
    ASSERT_NE(value.offsetFromUtc() % 60, 0);
    const QString stored = value.toSql();
    EXPECT_EQ(stored, QStringLiteral("1900-01-01T11:40:28.000Z"));
    const DateTimeValue back = DateTimeValue::fromSql(stored);
    EXPECT_EQ(back.microsecondsSinceEpoch(), value.microsecondsSinceEpoch());
}

TEST(DateTimeValue, storedUtcText_readsAsUtc)
{
    const DateTimeValue value = DateTimeValue::fromSql(QStringLiteral("2024-03-01T10:00:00.000Z"));
    EXPECT_TRUE(value.isUtc());
    EXPECT_EQ(value.millisecondsSinceEpoch(), march1TenUtcMs);
}

TEST(DateTimeValue, storedTextWithoutZone_readsAsUtc)
{
    TimeZoneGuard zone("America/New_York");
    const DateTimeValue value = DateTimeValue::fromSql(QStringLiteral("2024-03-01T10:00:00.000"));
    EXPECT_TRUE(value.isUtc());
    EXPECT_EQ(value.millisecondsSinceEpoch(), march1TenUtcMs);
    const DateTimeValue blank = DateTimeValue::fromSql(QStringLiteral("2024-03-05 14:07:09"));
    EXPECT_TRUE(blank.isUtc());
    EXPECT_EQ(blank.microsecondsSinceEpoch(), march5 - 123000);
}

TEST(DateTimeValue, storedTextWithOffset_readsAsSameInstantInLocalTime)
{
    TimeZoneGuard zone("Asia/Kathmandu");
    for (const char* text : {"2024-03-01T11:00:00.000 +01:00", "2024-03-01T11:00:00.000+0100", "2024-03-01T05:00:00-05"}) {
        const DateTimeValue value = DateTimeValue::fromSql(QString::fromUtf8(text));
        EXPECT_FALSE(value.isUtc()) << text;
        EXPECT_EQ(value.millisecondsSinceEpoch(), march1TenUtcMs) << text;
    }
}

TEST(DateTimeValue, storedBareDate_readsAsLocalMidnight)
{
    TimeZoneGuard zone("Europe/Berlin");
    const DateTimeValue value = DateTimeValue::fromSql(QStringLiteral("2024-03-01"));
    EXPECT_FALSE(value.isUtc());
    EXPECT_EQ(value.toQDateTime(), QDateTime(QDate(2024, 3, 1), QTime(0, 0), Qt::LocalTime));
}

TEST(DateTimeValue, unreadableText_failsWithFormatError)
{
    for (const char* text : {"", "yesterday", "2024-13-01", "2024-02-30T10:00:00Z", "2024-03-01T24:00:00Z",
                             "2024-03-01T25:00:00Z"})
        EXPECT_THROW(DateTimeValue::fromSql(QString::fromUtf8(text)), FormatError) << text;
}

TEST(DateTimeValue, parseIso_zoneGivesUtcAndNoZoneGivesLocal)
{
    TimeZoneGuard zone("America/St_Johns");
    const DateTimeValue zoned = DateTimeValue::parseIso(QStringLiteral("2024-03-01T10:00:00Z"));
    EXPECT_TRUE(zoned.isUtc());
    EXPECT_EQ(zoned.millisecondsSinceEpoch(), march1TenUtcMs);
    const DateTimeValue offset = DateTimeValue::parseIso(QStringLiteral("2024-03-01T11:00:00+01:00"));
    EXPECT_TRUE(offset.isUtc());
    EXPECT_EQ(offset.millisecondsSinceEpoch(), march1TenUtcMs);
    const DateTimeValue bare = DateTimeValue::parseIso(QStringLiteral("2024-03-01"));
    EXPECT_FALSE(bare.isUtc());
    EXPECT_EQ(bare.toQDateTime(), QDateTime(QDate(2024, 3, 1), QTime(0, 0), Qt::LocalTime));
}

TEST(DateTimeValue, fractionBeyondMicroseconds_isCut)
{
    EXPECT_EQ(DateTimeValue::parseIso(QStringLiteral("2024-03-05T14:07:09,1234567Z")).microsecondsSinceEpoch(),
              march5 - 123000 + 123456);
}

TEST(DateTimeValue, milliseconds_roundTowardThePast)
{
    EXPECT_EQ(DateTimeValue::utc(1999).millisecondsSinceEpoch(), 1);
    EXPECT_EQ(DateTimeValue::utc(-1).millisecondsSinceEpoch(), -1);
    EXPECT_EQ(DateTimeValue::utc(-1).toSql(), QStringLiteral("1969-12-31T23:59:59.999999Z"));
}

TEST(DateTimeValue, sameInstantInOtherZoneKind_isNotEqual)
{
    EXPECT_NE(DateTimeValue::utc(march5), DateTimeValue::local(march5));
    EXPECT_EQ(DateTimeValue::utc(march5), DateTimeValue::local(march5).toUtc());
}

TEST(DateTimeValue, localTextForm_hasNoZoneLetter)
{
    TimeZoneGuard zone("America/New_York");
    EXPECT_EQ(DateTimeValue::local(march5).toString(), QStringLiteral("2024-03-05 09:07:09.123"));
}

TEST(DateTimeValue, yearsOutsideFourDigits_useSignAndSixDigits)
{
    const DateTimeValue far = DateTimeValue::parseIso(QStringLiteral("+012024-01-01T00:00:00Z"));
    EXPECT_EQ(far.toSql(), QStringLiteral("+012024-01-01T00:00:00.000Z"));
    EXPECT_EQ(DateTimeValue::fromSql(far.toSql()), far);
}

} // namespace
