/*
 * Checks what an export writes, from a single cell up to the whole file, and the template with its
 * help texts. Cell cases call formatCell directly with a type and a value; the date cases repeat
 * that in several time zones. The file tests export records, decode the text again and look cells
 * up by header, so they also depend on csvDecode. Headers, template and help come from the same
 * fields, so a change to a kind's fields shows up in several of these tests.
 */
#include "app/models/field_catalogue.h"
#include "app/services/csv/cell_format.h"
#include "app/services/csv/csv_export.h"

#include "services/csv/csv_test_values.h"

#include <gtest/gtest.h>

using namespace services::csv;
using data::Value;

namespace {

// Builds a field with just a type that matters; the key and label are fillers, since the cases
// vary nothing but type and value.
models::FieldSpec typed(models::FieldType type)
{
    return models::FieldSpec{.key = "k", .label = "K", .type = type};
}

struct FormatCase {
    const char* name;
    models::FieldType type;
    Value value;
    QString text;
};

using T = models::FieldType;

// The guard follows the value and not the field type: "=x" in an integer field still gets its
// apostrophe, while -250 cents gives -2.50 without one. The lowest qint64 is included because it
// has no positive counterpart, so a formatter that negates the amount before splitting it into
// whole units and cents would overflow. Text in a date field gives an empty cell.
const FormatCase kFormatCases[] = {
    {"noValue_text", T::text, {}, ""},
    {"noValue_boolean", T::boolean, {}, ""},
    {"noValue_money", T::money, {}, ""},
    {"integer", T::integer, qint64(500), "500"},
    {"year", T::year, qint64(1998), "1998"},
    {"moneyWhole", T::money, qint64(150), "1.50"},
    {"moneyCents", T::money, qint64(5), "0.05"},
    {"moneyNegative_unguarded", T::money, qint64(-250), "-2.50"},
    {"moneyLowest", T::money, std::numeric_limits<qint64>::min(), "-92233720368547758.08"},
    {"dateOfText_empty", T::date, "yesterday", ""},
    {"booleanTrue", T::boolean, true, "Yes"},
    {"booleanFalse", T::boolean, false, "No"},
    {"textPlain", T::text, "Colt", "Colt"},
    {"textFormula_guarded", T::text, "=1+1", "'=1+1"},
    {"textAt_guarded", T::multiline, "@SUM(A1)", "'@SUM(A1)"},
    {"textTab_guarded", T::text, "\tx", "'\tx"},
    {"textMinusWord_guarded", T::text, "-cmd", "'-cmd"},
    {"choiceFormula_guarded", T::choice, "+x", "'+x"},
    {"choiceOrOtherFormula_guarded", T::choiceOrOther, "=x", "'=x"},
    {"conditionFormula_guarded", T::condition, "=x", "'=x"},
    {"textInNumberField_guarded", T::integer, "=x", "'=x"},
};

class FormatCell : public testing::TestWithParam<FormatCase> {};

TEST_P(FormatCell, writesTheCell)
{
    EXPECT_EQ(formatCell(typed(GetParam().type), GetParam().value), GetParam().text);
}

INSTANTIATE_TEST_SUITE_P(Cases, FormatCell, testing::ValuesIn(kFormatCases),
                         [](const auto& info) { return std::string(info.param.name); });

// A date is written as the local calendar date of its moment, in whatever zone the machine keeps:
// a moment of 5 March on the local clock, from the first millisecond of the day to the last, as
// milliseconds and as a date-time value.
struct DateFormatCase {
    const char* name;
    QTime localTime;
    // Chooses how the moment is handed over: as a DateTimeValue when true, as plain milliseconds
    // when false.
    bool dateTimeValue;
};

const DateFormatCase kDateFormatCases[] = {
    {"dateMilliseconds_localDate", QTime(12, 0), false},
    {"dateMillisecondsAtMidnight", QTime(0, 0), false},
    {"dateMillisecondsLastMillisecond", QTime(23, 59, 59, 999), false},
    {"dateTimeValue", QTime(12, 0), true},
    {"dateTimeValueAtMidnight", QTime(0, 0), true},
    {"dateTimeValueLastMillisecond", QTime(23, 59, 59, 999), true},
};

class FormatDateCell : public testing::TestWithParam<std::tuple<TestZone, DateFormatCase>> {};

TEST_P(FormatDateCell, writesTheLocalDate)
{
    const auto& [zone, c] = GetParam();
    // Has to come before the moment is worked out, because a QDateTime built without a zone is
    // read in local time. Both the moment and the formatted cell must use the same zone.
    const TimeZoneGuard inZone(zone);
    const qint64 moment = QDateTime(QDate(2024, 3, 5), c.localTime).toMSecsSinceEpoch();
    // A stored date can reach the formatter in either form, and both have to give the same day.
    const Value value = c.dateTimeValue ? Value(data::DateTimeValue::fromMillisecondsSinceEpoch(moment))
                                        : Value(moment);
    EXPECT_EQ(formatCell(typed(T::date), value), QStringLiteral("2024-03-05"));
}

INSTANTIATE_TEST_SUITE_P(Zones, FormatDateCell,
                         testing::Combine(testing::ValuesIn(kDateTestZones), testing::ValuesIn(kDateFormatCases)),
                         zonedCaseName<DateFormatCase>);

TEST(CsvExport, columnCountsPerKind)
{
    // The counts include the ID column. A field added to or removed from a kind changes its number
    // here, and for firearms also the 80 entries in the template help test.
    const std::pair<const models::ItemKind*, int> counts[] = {
        {&models::firearmKind(), 81}, {&models::suppressorKind(), 79}, {&models::bowKind(), 58},
        {&models::accessoryKind(), 54}, {&models::ammoKind(), 49}};
    for (const auto& [kind, count] : counts)
        EXPECT_EQ(csvHeaders(*kind).size(), count) << kind->id().toStdString();
}

// Decoding takes off the quoting but not the guard, so tests can compare bare cells and still see
// the apostrophe in '=id.
CsvRows exported(const data::RecordList& records, bool mask)
{
    return csvDecode(exportCsv(models::firearmKind(), records, mask));
}

// The header must be one that row 0 holds: indexOf gives -1 for an unknown label, which is no
// valid index.
QString cell(const CsvRows& rows, int row, const QString& header)
{
    return rows[row][rows[0].indexOf(header)];
}

TEST(CsvExport, rowsFollowTheHeader_withGuardsAndMasks)
{
    // The first record has a formula in its id and its make and a serial number long enough to
    // keep its end when masked. The second has no id and a serial number of four characters.
    const data::RecordList records{
        {{"id", "=id"}, {"make", "=cmd"}, {"serialNumber", "ABC12345"}, {"purchasePriceCents", qint64(-250)},
         {"trustName", "Smith Trust"}, {"registeredTo", "Trust"}},
        {{"make", "Colt"}, {"serialNumber", "1234"}},
    };
    const CsvRows plain = exported(records, false);
    // Header and two records. Later lines index rows 1 and 2, so a wrong count has to stop the
    // test here.
    ASSERT_EQ(plain.size(), 3);
    EXPECT_EQ(plain[0], csvHeaders(models::firearmKind()));
    EXPECT_EQ(cell(plain, 1, "ID"), "'=id");
    EXPECT_EQ(cell(plain, 1, "Make"), "'=cmd");
    EXPECT_EQ(cell(plain, 1, "Purchase price"), "-2.50");
    EXPECT_EQ(cell(plain, 1, "Trust"), "Smith Trust");
    // A yes-or-no field without a value is left empty and does not turn into "No".
    EXPECT_EQ(cell(plain, 1, "Curio & Relic eligible"), "");
    EXPECT_EQ(cell(plain, 2, "ID"), "");
    EXPECT_EQ(cell(plain, 1, "Serial number"), "ABC12345");

    const CsvRows masked = exported(records, true);
    // Masking keeps the last four characters of ABC12345. The serial number 1234 has no more than
    // those four, so it is hidden entirely; the usual rule would print it in full.
    EXPECT_EQ(cell(masked, 1, "Serial number"), "****2345");
    EXPECT_EQ(cell(masked, 2, "Serial number"), "****");
    // Masking leaves the ID alone, and its guard still applies.
    EXPECT_EQ(cell(masked, 1, "ID"), "'=id");
}

TEST(CsvExport, fileEndsEveryRowWithCrLfAfterTheMark)
{
    const QString text = exportCsv(models::ammoKind(), {{{"caliber", "9mm"}}}, false);
    EXPECT_TRUE(text.startsWith(QChar(0xFEFF)));
    // One line end for the header and one for the single record.
    EXPECT_EQ(text.count(QStringLiteral("\r\n")), 2);
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
}

TEST(CsvTemplate, isTheLabelsWithoutId)
{
    const models::ItemKind& kind = models::bowKind();
    CsvRow labels = csvHeaders(kind);
    // ID is the first header of an export, and the template leaves it out.
    labels.removeFirst();
    const QString text = templateCsv(kind);
    EXPECT_EQ(csvDecode(text), CsvRows{labels});
    EXPECT_TRUE(text.endsWith(QStringLiteral("\r\n")));
    // A single line end shows that no sample or blank row follows the labels.
    EXPECT_EQ(text.count(QStringLiteral("\r\n")), 1);
}

TEST(CsvTemplate, helpSentencesByType)
{
    const std::vector<HelpEntry> help = templateHelp(models::firearmKind());
    // Finds a help text by its label. An unknown label gives a marker text instead of failing, so
    // the comparison below prints which sentence was expected.
    auto helpOf = [&](const QString& label) {
        for (const auto& [l, text] : help) {
            if (l == label)
                return text;
        }
        return QStringLiteral("(missing)");
    };
    // The 81 firearm headers less ID.
    EXPECT_EQ(help.size(), 80u);
    EXPECT_EQ(helpOf("Make"), "Required. Text.");
    EXPECT_EQ(helpOf("Purchase price"), "Amount, e.g. 1299.99");
    EXPECT_EQ(helpOf("Date acquired"), "Date as YYYY-MM-DD (or MM/DD/YYYY).");
    EXPECT_EQ(helpOf("Round count"), "Whole number, e.g. 500");
    EXPECT_EQ(helpOf("Manufacture year"), "4-digit year, e.g. 1998");
    EXPECT_EQ(helpOf("Curio & Relic eligible"), "Yes or No.");
    EXPECT_EQ(helpOf("Registered to"), "One of: Trust, Corporation");
    // Condition is the one checked here with two lists of choices, the second for antiques, and it
    // says what happens to other text.
    EXPECT_EQ(helpOf("Condition"),
              "One of: New in Box (NIB), New / Unfired (no box), Like New (LNIB), Excellent, Very Good, Good, Fair, "
              "Poor, Heavily Used, Parts / Repair Only (antiques: Factory New, Excellent, Fine, Very Good, Good, "
              "Fair, Poor) - other text is kept as \"Other\".");
    const std::vector<HelpEntry> bowHelp = templateHelp(models::bowKind());
    const auto bowType = std::find_if(bowHelp.begin(), bowHelp.end(), [](const auto& e) { return e.first == "Bow type"; });
    // The lines below read through the iterator, so a missing entry has to end the test.
    ASSERT_NE(bowType, bowHelp.end());
    EXPECT_TRUE(bowType->second.startsWith("Required. One of: "));
    // Checking just the beginning and the end lets the choices between them change without
    // breaking this test.
    EXPECT_TRUE(bowType->second.endsWith(" - or any other value."));
}

TEST(CsvFileNames, exportAndTemplate)
{
    // Half past eleven at night is already the 6th in UTC on a machine an hour or more west of it,
    // so a name built from the UTC date would differ there.
    const QDateTime now(QDate(2024, 3, 5), QTime(23, 30));
    EXPECT_EQ(exportFileName(models::ammoKind(), false, now), "Quelbrook-ammo-2024-03-05.csv");
    // A masked export carries the suffix in its name, so it cannot overwrite the full export of
    // the same day.
    EXPECT_EQ(exportFileName(models::firearmKind(), true, now), "Quelbrook-firearm-2024-03-05-masked.csv");
    EXPECT_EQ(templateFileName(models::accessoryKind()), "template-accessory.csv");
}

} // namespace
