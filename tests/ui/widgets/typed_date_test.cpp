/*
 * Checks the typed date from keystroke to message. slashFormat shapes the text on each edit,
 * parseTypedDate turns eight digits into a local date and time, typedDate writes that back, and
 * typedDateError picks the message for an entry, if it needs one. The limits and the expected
 * range text follow the current year, so the cases hold in whatever year they run.
 */
#include "app/ui/widgets/typed_date.h"

#include <gtest/gtest.h>

namespace {

using ui::parseTypedDate;
using ui::slashFormat;
using ui::typedDate;
using ui::typedDateError;

// Expected for a finished entry with some digits but fewer than eight; eight digits that name no
// calendar day, or more than eight digits, expect the next message instead.
const QString fullDate = QStringLiteral("Enter the full date as MM/DD/YYYY or MMDDYYYY");
const QString notReal = QStringLiteral("Not a real date. Use MM/DD/YYYY or MMDDYYYY");

// The text before the edit matters as much as the text after it: "12" typed after "1" gains a
// slash, but "12" left from "12/" means the slash was deleted, so the 2 goes too and "1" remains.
// Without that, the slash would come straight back and backspace could never get past it.
TEST(SlashFormat, shapesEachEditAsTheUserTypesAndDeletes)
{
    struct Case {
        const char* before;
        const char* after;
        const char* shown;
    } cases[] = {
        {"", "1", "1"},
        {"1", "12", "12/"},
        {"12/", "12/3", "12/3"},
        {"12/3", "12/34", "12/34/"},
        {"12/34/", "12/34/5", "12/34/5"},
        {"12/34/567", "12/34/5678", "12/34/5678"},
        {"12/34/5678", "12/34/56789", "12/34/5678"}, // a ninth digit changes nothing
        {"12/34/", "12/34", "12/3"},                 // backspace over a slash takes the digit too
        {"12/", "12", "1"},
        {"12/3", "12/", "12"},                       // a deleted digit leaves no trailing slash
        {"", "1/2/2024", "12/20/24"},                // pasted: the six digits, incomplete
        {"", "02292024", "02/29/2024"},
        {"", "ab", ""},
        {"1", "", ""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(slashFormat(QString::fromUtf8(c.before), QString::fromUtf8(c.after)), QString::fromUtf8(c.shown))
            << c.before << " -> " << c.after;
}

// Slashes are optional but the digit count is not: "3/7/2021" has six digits and "03/07/20211"
// nine, so neither gives a date. An invalid QDate in the table stands for no result.
TEST(ParseTypedDate, readsEightDigitsMonthFirstAtNoon)
{
    struct Case {
        const char* text;
        QDate day; // invalid: no date
    } cases[] = {
        {"03/07/2021", QDate(2021, 3, 7)},
        {"03072021", QDate(2021, 3, 7)},
        {"02/29/2024", QDate(2024, 2, 29)},
        {"02/29/2023", QDate()},
        {"02/30/2024", QDate()},
        {"04/31/2024", QDate()},
        {"13/01/2024", QDate()},
        {"00/10/2024", QDate()},
        {"01/00/2024", QDate()},
        {"3/7/2021", QDate()},
        {"03/07/20211", QDate()},
        {"", QDate()},
    };
    for (const Case& c : cases) {
        const std::optional<QDateTime> parsed = parseTypedDate(QString::fromUtf8(c.text));
        if (!c.day.isValid()) {
            EXPECT_FALSE(parsed) << c.text;
            continue;
        }
        ASSERT_TRUE(parsed) << c.text;
        EXPECT_EQ(parsed->date(), c.day) << c.text;
        EXPECT_EQ(parsed->time(), QTime(12, 0)) << c.text;
        EXPECT_EQ(parsed->timeSpec(), Qt::LocalTime) << c.text;
    }
}

// QDate has no year 0, yet this entry gives a value and not nullopt. It therefore passes as a date
// and is turned down by the range check, with the range message and not the one for an unreal
// date.
TEST(ParseTypedDate, yearZeroParsesAndIsWrittenBackAsZeros)
{
    const std::optional<QDateTime> parsed = parseTypedDate(QStringLiteral("01/01/0000"));
    ASSERT_TRUE(parsed);
    EXPECT_EQ(typedDate(*parsed), QStringLiteral("01/01/0000"));
    EXPECT_EQ(typedDateError(QStringLiteral("01/01/0000"), ui::defaultFirstDate(), ui::defaultLastDate()),
              QStringLiteral("Use a date from 1800 to %1").arg(QDate::currentDate().year() + 1));
}

TEST(TypedDate, padsMonthDayAndYear)
{
    EXPECT_EQ(typedDate(ui::atLocalNoon(QDate(2021, 3, 7))), QStringLiteral("03/07/2021"));
    EXPECT_EQ(typedDate(ui::atLocalNoon(QDate(987, 1, 5))), QStringLiteral("01/05/0987"));
}

// With complete false the user is still typing, so "3/7/2021" and "12/3" stay without a message.
// Eight digits are judged at once even then: 02/29/2023 is reported as unreal and a year past the
// range as out of range. An entry without digits, even "//", counts as empty and gives no message.
TEST(TypedDateError, givesTheMessageForEachKindOfEntry)
{
    const int next = QDate::currentDate().year() + 1;
    const QString range = QStringLiteral("Use a date from 1800 to %1").arg(next);
    const QDateTime first = ui::defaultFirstDate();
    const QDateTime last = ui::defaultLastDate();
    struct Case {
        QString text;
        bool complete;
        std::optional<QString> message;
    } cases[] = {
        {QString(), true, std::nullopt},
        {QStringLiteral("//"), true, std::nullopt},
        {QStringLiteral("3/7/2021"), true, fullDate},
        {QStringLiteral("3/7/2021"), false, std::nullopt},
        {QStringLiteral("12/3"), false, std::nullopt},
        {QStringLiteral("02/29/2023"), false, notReal},
        {QStringLiteral("123456789"), true, notReal},
        {QStringLiteral("12/31/1799"), true, range},
        {QStringLiteral("01/01/1800"), true, std::nullopt},
        {QStringLiteral("12/31/%1").arg(next), true, std::nullopt},
        {QStringLiteral("01/01/%1").arg(next + 1), false, range},
    };
    for (const Case& c : cases)
        EXPECT_EQ(typedDateError(c.text, first, last, c.complete), c.message) << c.text.toStdString();
}

// Typed dates stand at noon, which is before the first limit's 23:59 and after the last limit's
// 00:01. Comparing times would refuse both end days, so the comparison has to be by calendar day.
// The message names only the years, hence "2020 to 2020".
TEST(TypedDateError, limitsAdmitTheirWholeDay)
{
    const QDateTime first(QDate(2020, 5, 1), QTime(23, 59));
    const QDateTime last(QDate(2020, 5, 3), QTime(0, 1));
    EXPECT_FALSE(typedDateError(QStringLiteral("05/01/2020"), first, last));
    EXPECT_FALSE(typedDateError(QStringLiteral("05/03/2020"), first, last));
    EXPECT_EQ(typedDateError(QStringLiteral("05/04/2020"), first, last), QStringLiteral("Use a date from 2020 to 2020"));
}

// The two times are 22 hours apart on one date and match. Two missing dates match as well, but a
// missing one never equals a present one.
TEST(SameDay, comparesCalendarDaysOnly)
{
    const QDateTime morning(QDate(2024, 1, 2), QTime(1, 0));
    const QDateTime evening(QDate(2024, 1, 2), QTime(23, 0));
    EXPECT_TRUE(ui::sameDay(morning, evening));
    EXPECT_FALSE(ui::sameDay(morning, evening.addDays(1)));
    EXPECT_TRUE(ui::sameDay(std::nullopt, std::nullopt));
    EXPECT_FALSE(ui::sameDay(morning, std::nullopt));
}

} // namespace
