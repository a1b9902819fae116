/*
 * Checks the text helpers for money, counts, dates, capitals and word search, and the width rule
 * for the desktop rail, mostly through tables of inputs and expected results. Two pieces of
 * process-wide state matter here, the default locale and the time zone. Tests that depend on
 * either set it with a scoped guard before they build or format their values.
 */
#include "app/ui/format.h"

#include "support/time_zone_guard.h"

#include <QLocale>
#include <QTimeZone>
#include <gtest/gtest.h>

#include <limits>

namespace {

// Switches the default locale for one test, so the fixed en_US forms can be seen not to follow it.
class ScopedLocale {
public:
    // The member old_ is initialized before this body runs, so it holds the previous default by
    // the time setDefault replaces it.
    explicit ScopedLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~ScopedLocale() { QLocale::setDefault(old_); }

private:
    // A default-constructed QLocale is a copy of the current default, which is the value the
    // destructor puts back.
    QLocale old_;
};

QDateTime utc(int y, int m, int d, int h, int min)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::UTC);
}

// The fields are read in the time zone in force, so a test that switches zones must do so before
// calling this.
QDateTime local(int y, int m, int d, int h, int min)
{
    return QDateTime(QDate(y, m, d), QTime(h, min), Qt::LocalTime);
}

} // namespace

TEST(FormatMoneyCents, formatsDollarsFromWholeCents)
{
    // Cents below a dollar keep two digits, so 5 gives $0.05, and the minus sign goes before the
    // dollar sign. The smallest qint64 has no positive counterpart: its size is one more than the
    // largest value, hence .08 against .07, and simply negating it would overflow.
    const struct {
        qint64 cents;
        const char* shown;
    } cases[] = {
        {12345, "$123.45"},
        {-50, "-$0.50"},
        {0, "$0.00"},
        {5, "$0.05"},
        {-5, "-$0.05"},
        {100, "$1.00"},
        {99999, "$999.99"},
        {100000, "$1,000.00"},
        {100000000, "$1,000,000.00"},
        {-123456789, "-$1,234,567.89"},
        {std::numeric_limits<qint64>::max(), "$92,233,720,368,547,758.07"},
        {std::numeric_limits<qint64>::min(), "-$92,233,720,368,547,758.08"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.cents);
        EXPECT_EQ(formatMoneyCents(c.cents), QString::fromUtf8(c.shown));
    }
}

TEST(FormatInt, groupsDigitsInThreesWithCommas)
{
    // The sign does not count as a digit for the grouping: -999 stays whole and -1000 becomes
    // -1,000.
    const struct {
        qint64 number;
        const char* shown;
    } cases[] = {
        {0, "0"},
        {7, "7"},
        {999, "999"},
        {1000, "1,000"},
        {12345, "12,345"},
        {-1000, "-1,000"},
        {-999, "-999"},
        {100000, "100,000"},
        {1234567, "1,234,567"},
        {std::numeric_limits<qint64>::min(), "-9,223,372,036,854,775,808"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.number);
        EXPECT_EQ(formatInt(c.number), QString::fromUtf8(c.shown));
    }
}

TEST(FormatCount, groupsTheCountAndNamesOneInTheSingular)
{
    // Only exactly 1 takes the singular; 0 and -1 take the plural. The number is grouped as well,
    // so 27500 reads 27,500.
    const struct {
        qint64 count;
        const char* shown;
    } cases[] = {
        {0, "0 entries"}, {1, "1 entry"}, {2, "2 entries"}, {27500, "27,500 entries"}, {-1, "-1 entries"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.count);
        EXPECT_EQ(formatCount(c.count, QStringLiteral("entry"), QStringLiteral("entries")), QString::fromUtf8(c.shown));
    }
}

TEST(Format, ignoresTheMachineLocale)
{
    // German swaps the two separators, so a formatter that followed the default locale would give
    // 1.234.567 for the first number.
    ScopedLocale german(QLocale(QLocale::German, QLocale::Germany));
    EXPECT_EQ(formatInt(1234567), QStringLiteral("1,234,567"));
    EXPECT_EQ(formatMoneyCents(123456), QStringLiteral("$1,234.56"));
    EXPECT_EQ(formatDate(local(2025, 3, 9, 12, 0)), QStringLiteral("Mar 9, 2025"));
}

TEST(FormatDate, showsEnglishMonthDayAndFullYear)
{
    const struct {
        QDate day;
        const char* shown;
    } cases[] = {
        {QDate(2025, 1, 5), "Jan 5, 2025"},   {QDate(2024, 2, 29), "Feb 29, 2024"},
        {QDate(2023, 3, 10), "Mar 10, 2023"}, {QDate(2022, 4, 1), "Apr 1, 2022"},
        {QDate(2021, 5, 31), "May 31, 2021"}, {QDate(2020, 6, 15), "Jun 15, 2020"},
        {QDate(2019, 7, 4), "Jul 4, 2019"},   {QDate(2018, 8, 8), "Aug 8, 2018"},
        {QDate(2017, 9, 30), "Sep 30, 2017"}, {QDate(2016, 10, 12), "Oct 12, 2016"},
        {QDate(2015, 11, 11), "Nov 11, 2015"}, {QDate(1999, 12, 31), "Dec 31, 1999"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.shown);
        EXPECT_EQ(formatDate(QDateTime(c.day, QTime(12, 0), Qt::LocalTime)), QString::fromUtf8(c.shown));
    }
}

TEST(FormatDate, showsTheLocalDayOfAUtcInstant)
{
    // This one instant falls on two local days. Thirteen hours east of UTC it is 12:30 on January
    // 6; five hours west it is 18:30 on January 5.
    const QDateTime lateEvening = utc(2025, 1, 5, 23, 30);
    {
        TimeZoneGuard east("UTC-13"); // POSIX sign: thirteen hours east of UTC
        EXPECT_EQ(formatDate(lateEvening), QStringLiteral("Jan 6, 2025"));
    }
    {
        TimeZoneGuard west("UTC+5");
        EXPECT_EQ(formatDate(lateEvening), QStringLiteral("Jan 5, 2025"));
    }
}

TEST(DateFromJson, readsMillisecondsAsALocalInstant)
{
    // Two hours east of UTC, 23:30 on January 5 becomes 01:30 on January 6, so the date and time
    // checks below fail if the value is left in UTC.
    TimeZoneGuard east("UTC-2");
    const QDateTime instant = utc(2025, 1, 5, 23, 30);
    const std::optional<QDateTime> read = ui::dateFromJson(data::Value(instant.toMSecsSinceEpoch()));
    ASSERT_TRUE(read.has_value());
    EXPECT_EQ(read->timeSpec(), Qt::LocalTime);
    EXPECT_EQ(read->toMSecsSinceEpoch(), instant.toMSecsSinceEpoch());
    EXPECT_EQ(read->date(), QDate(2025, 1, 6));
    EXPECT_EQ(read->time(), QTime(1, 30));
}

TEST(DateFromJson, givesNoneForAnythingButAWholeNumber)
{
    // The last case spells a valid millisecond count as text. It must still give none: strings are
    // not converted to numbers.
    const data::Value cases[] = {data::Value(), data::Value(QStringLiteral("2025-01-05")), data::Value(true),
                                 data::Value(QStringLiteral("1736119800000"))};
    for (const auto& value : cases) {
        SCOPED_TRACE(value.toString().toStdString());
        EXPECT_FALSE(ui::dateFromJson(value).has_value());
    }
}

TEST(Capitalized, upperCasesOnlyTheFirstCharacter)
{
    // The rest of the text is left as it is, so "rIFLE case" keeps its capitals, and a leading
    // digit has no upper case to take. The last letter takes two QChars in a QString, so
    // upper-casing the first QChar alone would not change it.
    const struct {
        const char* text;
        const char* result;
    } cases[] = {
        {"", ""},
        {"rifle", "Rifle"},
        {"rIFLE case", "RIFLE case"},
        {"Already", "Already"},
        {"9mm luger", "9mm luger"},
        {"\xC3\xA9lan", "\xC3\x89lan"},              // é becomes É
        {"\xF0\x90\x90\xA8x", "\xF0\x90\x90\x80x"}, // a letter outside the basic plane, upper-cased whole
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(capitalized(QString::fromUtf8(c.text)), QString::fromUtf8(c.result));
    }
}

TEST(MatchesWords, needsEveryQueryWordAnywhereIgnoringCase)
{
    // The query is split at white space and each word may match anywhere, in any order, even
    // inside another word: "lock" is found in "Glock". A query without words matches every text.
    // "remington700" fails because it is one word and the text has a space there.
    const struct {
        const char* text;
        const char* query;
        bool matches;
    } cases[] = {
        {"AR-15 rifle", "ar 15", true},
        {"Model 19 pistol", "19 MODEL", true},
        {"Model 19 pistol", "   ", true},
        {"", "", true},
        {"anything", "\t\n", true},
        {"Glock 19", "glock 17", false},
        {"Glock 19", "  glock \t lock  ", true},
        {"Remington 700", "remington700", false},
        {"abc", "abcd", false},
        {"", "a", false},
        {"\xC3\x89LAN", "\xC3\xA9lan", true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.text) + " / " + c.query);
        EXPECT_EQ(matchesWords(QString::fromUtf8(c.text), QString::fromUtf8(c.query)), c.matches);
    }
}

TEST(FileDateStamp, givesTheDateInTheDateTimesOwnSpec)
{
    TimeZoneGuard east("UTC-13");
    // The table is built after the guard because toLocalTime converts on the spot. The first two
    // rows are the same instant: 23:30 on January 5 in UTC is 12:30 on January 6 here, and each is
    // stamped with its own day.
    const struct {
        QDateTime when;
        const char* stamp;
    } cases[] = {
        {utc(2025, 1, 5, 23, 30), "2025-01-05"},
        {utc(2025, 1, 5, 23, 30).toLocalTime(), "2025-01-06"},
        {local(2024, 3, 7, 0, 0), "2024-03-07"},
        {local(1999, 12, 31, 23, 59), "1999-12-31"},
        {QDateTime(QDate(2024, 11, 2), QTime(1, 0), QTimeZone(-3600)), "2024-11-02"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stamp);
        EXPECT_EQ(fileDateStamp(c.when), QString::fromUtf8(c.stamp));
    }
}

TEST(FileDateStamp, withoutADateStampsTodaysLocalDate)
{
    // Today is read on both sides of the call, so the test still passes when midnight falls
    // between the reads.
    const QString before = QDate::currentDate().toString(Qt::ISODate);
    const QString stamp = fileDateStamp();
    const QString after = QDate::currentDate().toString(Qt::ISODate);
    EXPECT_EQ(stamp.size(), 10);
    EXPECT_TRUE(stamp == before || stamp == after) << stamp.toStdString();
}

TEST(UseDesktopRail, needsADesktopHostAndAWidthOf960)
{
    // Both hosts carry the same AppHost value and differ only in their flags, so the different
    // answers come from the flags.
    const platform::HostCapabilities desktop{platform::AppHost::windows, true, false, false, false, false};
    const platform::HostCapabilities phone{platform::AppHost::windows, false, true, true, true, true};
    // The limit itself counts as wide enough. NaN compares false with every number, so a test
    // written as "not below 960" would wrongly accept it.
    const struct {
        double width;
        bool onDesktop;
    } cases[] = {
        {959.9, false}, {960, true}, {1920, true}, {0, false}, {-1, false},
        {std::numeric_limits<double>::quiet_NaN(), false}, {std::numeric_limits<double>::infinity(), true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.width);
        EXPECT_EQ(ui::useDesktopRail(c.width, desktop), c.onDesktop);
        EXPECT_FALSE(ui::useDesktopRail(c.width, phone));
    }
    EXPECT_TRUE(ui::useDesktopRail(960)); // the Linux host offers the desktop layout
}
