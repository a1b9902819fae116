/*
 * Checks the text ui::displayValue gives for one field of a record, with a table that pairs a
 * field and a record with the expected text. An expected nullopt means that the field has nothing
 * to show. Each row builds its field with field() and its expected text with text(), and one loop
 * runs them all. The whole record is passed along because some fields depend on their neighbours.
 */
#include "app/ui/display_value.h"

#include <gtest/gtest.h>

using data::Record;
using data::Value;
using models::FieldSpec;
using models::FieldType;

namespace {

// Sets only the key and the type. Both matter: roundCount and finishPercent are both integers, yet
// 12345 shows as "12,345" and 1000 as "1000%".
FieldSpec field(const char* key, FieldType type)
{
    FieldSpec field;
    field.key = QString::fromUtf8(key);
    field.type = type;
    return field;
}

// Wraps the text in an optional so that a row can hold either a text or nullopt.
std::optional<QString> text(const char* shown)
{
    return QString::fromUtf8(shown);
}

} // namespace

// A value of the wrong kind shows nothing, such as the text "12345" in an integer field, but a
// year given as text is shown as it stands, leading space included. Money is in cents, so 123456
// gives "$1,234.56", and zero is still shown while a false boolean is not. The condition "Other"
// gives way to the text in conditionOther if there is one, and conditionOther then shows nothing
// itself. A trust link shows trustName, not its id, and only when registeredTo is "Trust".
TEST(DisplayValue, showsEachFieldTypeItsOwnWay)
{
    // Dates are stored as milliseconds since the epoch. Building this one from local time keeps
    // the expected "Jan 5, 2025" right in whichever zone the test runs, and noon stays clear of a
    // clock change around midnight.
    const qint64 noonJan5 = QDateTime(QDate(2025, 1, 5), QTime(12, 0), Qt::LocalTime).toMSecsSinceEpoch();
    const struct {
        const char* name;
        FieldSpec field;
        Record record;
        std::optional<QString> shown;
    } cases[] = {
        {"text trimmed", field("make", FieldType::text), {{"make", "  Ruger "}}, text("Ruger")},
        {"blank text", field("make", FieldType::text), {{"make", "   "}}, std::nullopt},
        {"multiline", field("notes", FieldType::multiline), {{"notes", "\n line one\nline two \n"}}, text("line one\nline two")},
        {"choice", field("action", FieldType::choice), {{"action", "Bolt "}}, text("Bolt")},
        {"choice or other", field("caliber", FieldType::choiceOrOther), {{"caliber", " 6.5 Creedmoor"}}, text("6.5 Creedmoor")},
        {"absent", field("make", FieldType::text), {{"model", "10/22"}}, std::nullopt},
        {"null", field("make", FieldType::text), {{"make", Value()}}, std::nullopt},
        {"integer grouped", field("roundCount", FieldType::integer), {{"roundCount", qint64(12345)}}, text("12,345")},
        {"integer as text", field("roundCount", FieldType::integer), {{"roundCount", "12345"}}, std::nullopt},
        {"finish percent", field("finishPercent", FieldType::integer), {{"finishPercent", qint64(1000)}}, text("1000%")},
        {"money", field("purchasePriceCents", FieldType::money), {{"purchasePriceCents", qint64(123456)}}, text("$1,234.56")},
        {"money zero", field("purchasePriceCents", FieldType::money), {{"purchasePriceCents", qint64(0)}}, text("$0.00")},
        {"date", field("purchaseDate", FieldType::date), {{"purchaseDate", noonJan5}}, text("Jan 5, 2025")},
        {"date as text", field("purchaseDate", FieldType::date), {{"purchaseDate", "2025-01-05"}}, std::nullopt},
        {"year untrimmed", field("manufactureYear", FieldType::year), {{"manufactureYear", qint64(1952)}}, text("1952")},
        {"year text", field("manufactureYear", FieldType::year), {{"manufactureYear", " 1952"}}, text(" 1952")},
        {"boolean true", field("curioRelic", FieldType::boolean), {{"curioRelic", true}}, text("Yes")},
        {"boolean false", field("curioRelic", FieldType::boolean), {{"curioRelic", false}}, std::nullopt},
        {"boolean as text", field("curioRelic", FieldType::boolean), {{"curioRelic", "true"}}, std::nullopt},
        {"condition", field("condition", FieldType::condition), {{"condition", " Excellent "}}, text("Excellent")},
        {"condition blank", field("condition", FieldType::condition), {{"condition", "  "}}, std::nullopt},
        {"condition other described",
         field("condition", FieldType::condition),
         {{"condition", "Other"}, {"conditionOther", "  refinished "}},
         text("refinished")},
        {"condition other empty",
         field("condition", FieldType::condition),
         {{"condition", "Other"}, {"conditionOther", ""}},
         text("Other")},
        {"condition other missing", field("condition", FieldType::condition), {{"condition", " Other "}}, text("Other")},
        {"condition other itself",
         field("conditionOther", FieldType::text),
         {{"condition", "Other"}, {"conditionOther", "refinished"}},
         std::nullopt},
        {"item link", field("linkedItemId", FieldType::itemLink), {{"linkedItemId", "abc-123"}}, std::nullopt},
        {"trust link owned",
         field("trustId", FieldType::trustLink),
         {{"trustId", "t-1"}, {"registeredTo", "Trust"}, {"trustName", " Family Trust "}},
         text("Family Trust")},
        {"trust link owned without name",
         field("trustId", FieldType::trustLink),
         {{"trustId", "t-1"}, {"registeredTo", "Trust"}, {"trustName", " "}},
         std::nullopt},
        {"trust link not trust owned",
         field("trustId", FieldType::trustLink),
         {{"trustId", "t-1"}, {"registeredTo", "Individual"}, {"trustName", "Family Trust"}},
         std::nullopt},
    };
    for (const auto& c : cases) {
        // Every row fails at the same line, so the trace names the row in the message.
        SCOPED_TRACE(c.name);
        // EXPECT lets the remaining rows run after a failure. The optionals are compared whole, so
        // an empty string does not pass where nullopt is expected.
        EXPECT_EQ(ui::displayValue(c.field, c.record), c.shown);
    }
}
