/*
 * Checks how DateTimeValue turns microseconds since the epoch into text and back, in UTC and in
 * local time, up to the ends of the qint64 range. The two readers differ: text with an offset
 * comes back from fromSql as a local value but from parseIso as a UTC one. Tests whose result
 * depends on the local zone set it with a TimeZoneGuard before they make or read a value, so the
 * machine's own zone does not matter. The last suite writes the same values with and without a
 * JobLocalDays in scope and expects the same text.
 */
#include "app/data/date_time_value.h"
#include "app/data/row_errors.h"
#include "app/util/local_days.h"
#include "support/time_zone_guard.h"

#include <gtest/gtest.h>

#include <limits>
#include <vector>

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

// The fraction grows from .123 to .123456 when the microseconds below the millisecond are not
// zero, in the stored form and the display form alike.
TEST(DateTimeValue, nonZeroMicroseconds_addThreeDigits)
{
    EXPECT_EQ(DateTimeValue::utc(march5 + 456).toSql(), QStringLiteral("2024-03-05T14:07:09.123456Z"));
    EXPECT_EQ(DateTimeValue::utc(march5 + 456).toString(), QStringLiteral("2024-03-05 14:07:09.123456Z"));
}

// One instant with the text expected for it when the given zone is the local one.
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
    // Stands before the value is made and stays until it has been read back, since writing and
    // reading both depend on the local zone.
    TimeZoneGuard zone(c.zone);
    const DateTimeValue value = DateTimeValue::local(c.micros);
    EXPECT_EQ(value.toSql(), QString::fromUtf8(c.stored));
    const DateTimeValue back = DateTimeValue::fromSql(value.toSql());
    EXPECT_EQ(back, value);
    // The zone kind survives storing. In the UTC case the text ends in "+00:00" and not in "Z",
    // which is what tells a local value from a UTC one there.
    EXPECT_FALSE(back.isUtc());
}

// The stored clock is the instant plus the offset: 12:00Z less 3:30 is 08:30 in St. John's, and
// 12:00Z plus 5:45 is 17:45 in Kathmandu. The Berlin case moves to another day and month; the New
// York case adds 7 microseconds, so .123 becomes .123007.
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
    // Stops here if the zone data on this machine gives whole minutes, as the case under test
    // would then not arise. With +00:19:32 the offset is 1172 seconds, and 1172 % 60 is 32.
    ASSERT_NE(value.offsetFromUtc() % 60, 0);
    const QString stored = value.toSql();
    // The offset form has room for hours and minutes alone and would lose the 32 seconds. In UTC
    // the instant is kept: 12:00:00 less 0:19:32 is 11:40:28.
    EXPECT_EQ(stored, QStringLiteral("1900-01-01T11:40:28.000Z"));
    const DateTimeValue back = DateTimeValue::fromSql(stored);
    // Compares instants, not values: the text ends in Z and reads back as UTC, which is not equal
    // to a local value.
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
    // With New York as the local zone, a reading as local time would give 15:00Z, five hours off,
    // and fail.
    TimeZoneGuard zone("America/New_York");
    const DateTimeValue value = DateTimeValue::fromSql(QStringLiteral("2024-03-01T10:00:00.000"));
    EXPECT_TRUE(value.isUtc());
    EXPECT_EQ(value.millisecondsSinceEpoch(), march1TenUtcMs);
    const DateTimeValue blank = DateTimeValue::fromSql(QStringLiteral("2024-03-05 14:07:09"));
    EXPECT_TRUE(blank.isUtc());
    // The text stops at whole seconds, so the .123 of march5 is taken off.
    EXPECT_EQ(blank.microsecondsSinceEpoch(), march5 - 123000);
}

TEST(DateTimeValue, storedTextWithOffset_readsAsSameInstantInLocalTime)
{
    TimeZoneGuard zone("Asia/Kathmandu");
    // Three spellings of the offset: after a space with a colon, with neither, and hours alone.
    // All name 10:00Z, as 11:00 less 1 hour and 05:00 plus 5 hours. None is Kathmandu's own
    // offset, so it serves to find the instant and is not kept.
    for (const char* text : {"2024-03-01T11:00:00.000 +01:00", "2024-03-01T11:00:00.000+0100", "2024-03-01T05:00:00-05"}) {
        const DateTimeValue value = DateTimeValue::fromSql(QString::fromUtf8(text));
        EXPECT_FALSE(value.isUtc()) << text;
        EXPECT_EQ(value.millisecondsSinceEpoch(), march1TenUtcMs) << text;
    }
}

// Unlike text with a time and no zone, which fromSql takes as UTC, a date alone means the start of
// that day where the user is.
TEST(DateTimeValue, storedBareDate_readsAsLocalMidnight)
{
    TimeZoneGuard zone("Europe/Berlin");
    const DateTimeValue value = DateTimeValue::fromSql(QStringLiteral("2024-03-01"));
    EXPECT_FALSE(value.isUtc());
    EXPECT_EQ(value.toQDateTime(), QDateTime(QDate(2024, 3, 1), QTime(0, 0), Qt::LocalTime));
}

TEST(DateTimeValue, dateAlone_isToldFromADateWithATime)
{
    for (const char* text : {"2024-03-01", "20240301", "+012024-03-01", "-0001-03-01"})
        EXPECT_TRUE(DateTimeValue::isDateOnly(QString::fromUtf8(text))) << text;
    // Anything after the date makes it more than a date, even an unfinished time or a lone Z.
    // Leading blanks are not skipped, and empty text is no date.
    for (const char* text : {"2024-03-01T00", "2024-03-01 00:00", "2024-03-01T00:00:00.000Z", "2024-03-01Z",
                             " 2024-03-01", "yesterday", ""})
        EXPECT_FALSE(DateTimeValue::isDateOnly(QString::fromUtf8(text))) << text;
}

// Dates and times that do not exist are refused, not carried over: 30 February does not become 1
// March, and 24:00 does not become the next midnight.
TEST(DateTimeValue, unreadableText_failsWithFormatError)
{
    for (const char* text : {"", "yesterday", "2024-13-01", "2024-02-30T10:00:00Z", "2024-03-01T24:00:00Z",
                             "2024-03-01T25:00:00Z"})
        EXPECT_THROW(DateTimeValue::fromSql(QString::fromUtf8(text)), FormatError) << text;
}

// Microseconds in a qint64 end at +294247-01-10T04:00:54.775807Z, and the last text is one
// microsecond later. Unchecked arithmetic could wrap round and give a believable date in the wrong
// era. The texts cover Z, an offset, no zone and a bare date.
TEST(DateTimeValue, instantsBeyondTheRange_areUnreadableNeverAnotherDate)
{
    TimeZoneGuard zone("America/New_York");
    for (const char* text : {"300000-01-01T00:00:00.000Z", "-300000-01-01T00:00:00.000Z", "+999999-12-31T23:59:59Z",
                             "-999999-01-01T00:00:00 -05:00", "300000-01-01T00:00:00", "+300000-01-01",
                             "+294247-01-10T04:00:54.775808Z"})
        EXPECT_THROW(DateTimeValue::fromSql(QString::fromUtf8(text)), FormatError) << text;
}

TEST(DateTimeValue, yearZero_isOneBeforeChristAndReadsBackAsWritten)
{
    TimeZoneGuard zone("UTC");
    // 0000-03-01T00:00:00Z: year 0 is a leap year, so it has a 29 February.
    const DateTimeValue yearZero = DateTimeValue::fromSql(QStringLiteral("0000-03-01T00:00:00Z"));
    // Exactly one day before 1 March, so 29 February was neither refused nor merged with a
    // neighbouring day.
    EXPECT_EQ(DateTimeValue::fromSql(QStringLiteral("0000-02-29T00:00:00Z")).microsecondsSinceEpoch(),
              yearZero.microsecondsSinceEpoch() - 86400LL * 1000000);
    EXPECT_EQ(yearZero.toSql(), QStringLiteral("0000-03-01T00:00:00.000Z"));
    EXPECT_EQ(yearZero.toLocal().toQDateTime().date(), QDate(-1, 3, 1)) << "QDate counts 1 BC as -1";
    for (const char* zoned : {"-0001-03-01T00:00:00Z", "0000-03-01T00:00:00Z", "+000001-03-01T00:00:00Z"}) {
        QString bare = QString::fromUtf8(zoned);
        // Takes off the Z. As the local zone is UTC, the instant must stay the same however text
        // without a zone is read.
        bare.chop(1);
        EXPECT_EQ(DateTimeValue::parseIso(QString::fromUtf8(zoned)).microsecondsSinceEpoch(),
                  DateTimeValue::parseIso(bare).microsecondsSinceEpoch())
            << zoned << ": with and without a zone it is the same year";
    }
}

TEST(DateTimeValue, everyValueAtTheEndsOfTheRange_readsBackAsWritten)
{
    // At the ends the instant still fits in a qint64, but the local clock may not: the maximum
    // plus Kathmandu's offset lies above the range, and the minimum less that of St. John's below
    // it. The last two values lie on either side of the start of year 0, where the written year
    // changes sign.
    const qint64 ends[] = {std::numeric_limits<qint64>::min(), std::numeric_limits<qint64>::min() + 1,
                           std::numeric_limits<qint64>::max(), std::numeric_limits<qint64>::max() - 999,
                           -62167219200000000, -62167219200000001}; // 0000-01-01T00:00:00Z and a microsecond before
    for (const char* zoneName : {"UTC", "Asia/Kathmandu", "America/St_Johns", "Pacific/Kiritimati"}) {
        TimeZoneGuard zone(zoneName);
        for (const qint64 micros : ends) {
            for (const DateTimeValue value : {DateTimeValue::utc(micros), DateTimeValue::local(micros)}) {
                // Local mean time of old dates is written in the UTC form: the same instant.
                const QString stored = value.toSql();
                EXPECT_EQ(DateTimeValue::fromSql(stored).microsecondsSinceEpoch(), micros)
                    << zoneName << " " << stored.toStdString();
            }
        }
    }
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
    // The seventh digit is dropped: .1234567 gives 123456 microseconds, where rounding would give
    // 123457. A comma is accepted before the fraction.
    EXPECT_EQ(DateTimeValue::parseIso(QStringLiteral("2024-03-05T14:07:09,1234567Z")).microsecondsSinceEpoch(),
              march5 - 123000 + 123456);
}

// Plain C++ division would turn -1 / 1000 into 0 and move an instant before the epoch onto it.
// Rounding down gives -1, while 1999 still gives 1.
TEST(DateTimeValue, milliseconds_roundTowardThePast)
{
    EXPECT_EQ(DateTimeValue::utc(1999).millisecondsSinceEpoch(), 1);
    EXPECT_EQ(DateTimeValue::utc(-1).millisecondsSinceEpoch(), -1);
    EXPECT_EQ(DateTimeValue::utc(-1).toSql(), QStringLiteral("1969-12-31T23:59:59.999999Z"));
}

// Equality takes in the zone kind as well as the instant, so values must be brought to one kind
// before instants are compared with ==.
TEST(DateTimeValue, sameInstantInOtherZoneKind_isNotEqual)
{
    EXPECT_NE(DateTimeValue::utc(march5), DateTimeValue::local(march5));
    EXPECT_EQ(DateTimeValue::utc(march5), DateTimeValue::local(march5).toUtc());
}

// The offset is left out, so this text does not name an instant: fromSql would read it as 09:07
// UTC, five hours too early.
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

struct OffsetsCase {
    const char* zone;
    QDateTime fromUtc; // every quarter of an hour over the next two days is written
};

// Lies in the namespace of its type, where googletest looks for it. Without it the struct's bytes
// would be printed, among them a pointer that changes between runs.
void PrintTo(const OffsetsCase& c, std::ostream* out)
{
    *out << c.zone;
}

class LocalOffsetsCache : public ::testing::TestWithParam<OffsetsCase> {};

// The day starts a job keeps write every value as the zone asked value by value does, across a
// change to and from daylight-saving time, a day that skipped a date, and local mean time.
TEST_P(LocalOffsetsCache, writesEveryValueAsTheZoneDoes)
{
    const OffsetsCase& c = GetParam();
    TimeZoneGuard zone(c.zone);
    const qint64 start = c.fromUtc.toMSecsSinceEpoch() * 1000;
    constexpr qint64 quarterHour = 15LL * 60 * 1000000;
    std::vector<DateTimeValue> values;
    std::vector<QString> asked;
    // A day has 96 quarters of an hour, so this makes 192 values. The added 123456 microseconds
    // give each a full fraction to write.
    for (qint64 micros = start; micros < start + 2 * 96 * quarterHour; micros += quarterHour) {
        values.push_back(DateTimeValue::local(micros + 123456));
        asked.push_back(values.back().toSql());
    }
    // Made after asked is filled, so that the expected texts come from the zone itself, and kept
    // in scope through both passes.
    const JobLocalDays job;
    for (int pass = 0; pass < 2; ++pass) { // the second pass reads what the first kept
        for (size_t i = 0; i < values.size(); ++i)
            ASSERT_EQ(values[i].toSql(), asked[i]) << asked[i].toStdString();
    }
}

// Each two-day span holds the awkward moment: New York goes forward on 10 March 2024, Berlin back
// on 27 October, Lord Howe back by just half an hour on 7 April, and Apia has no 30 December 2011.
INSTANTIATE_TEST_SUITE_P(
    Zones, LocalOffsetsCache,
    ::testing::Values(OffsetsCase{"America/New_York", QDateTime(QDate(2024, 3, 9), QTime(12, 0), Qt::UTC)},
                      OffsetsCase{"Europe/Berlin", QDateTime(QDate(2024, 10, 26), QTime(0, 0), Qt::UTC)},
                      OffsetsCase{"Australia/Lord_Howe", QDateTime(QDate(2024, 4, 6), QTime(0, 0), Qt::UTC)},
                      OffsetsCase{"Pacific/Apia", QDateTime(QDate(2011, 12, 29), QTime(0, 0), Qt::UTC)},
                      OffsetsCase{"Europe/Amsterdam", QDateTime(QDate(1937, 6, 30), QTime(0, 0), Qt::UTC)}));

} // namespace
