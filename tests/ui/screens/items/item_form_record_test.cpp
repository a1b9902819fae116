/*
 * Checks the plain functions behind the item form without creating a window or a database.
 * collectRecord takes a kind's fields, the form's texts, dates, choices and flags, and the stored
 * record when there is one, and builds the record to save. validateFieldText judges the text of
 * one field and gives a message, or nullopt when the text will do. The two belong together:
 * collecting turns an unreadable amount into null without a word, so only validation can tell the
 * user about it.
 */
#include "app/ui/screens/items/item_form_record.h"

#include "app/models/item_kind.h"
#include "support/fixed_clock.h"

#include <gtest/gtest.h>

namespace {

using data::Record;
using data::Value;
using models::accessoryKind;
using models::bowKind;
using models::firearmKind;

TEST(ItemFormCollect, eachFieldTypeGivesItsStoredValue)
{
    ui::ItemFormValues values;
    // Texts are trimmed first, so blanks alone count as empty. Numbers are read leniently: "~1,200
    // rds" loses its sign, comma and unit and gives 1200, and "$1,5" reads as 15 dollars, stored
    // as 1500 cents. "abc" holds no number and gives null.
    values.texts = {{QStringLiteral("make"), QStringLiteral("  Colt ")},
                    {QStringLiteral("model"), QStringLiteral("   ")},
                    {QStringLiteral("importer"), QStringLiteral("   ")},
                    {QStringLiteral("roundCount"), QStringLiteral("~1,200 rds")},
                    {QStringLiteral("purchasePriceCents"), QStringLiteral("$1,5")},
                    {QStringLiteral("marketValueCents"), QStringLiteral("abc")},
                    {QStringLiteral("manufactureYear"), QStringLiteral(" 1911 ")},
                    {QStringLiteral("acquisitionMethod"), QStringLiteral(" Raffle ")}};
    values.dates = {{QStringLiteral("purchaseDate"), QDateTime(QDate(2021, 3, 7), QTime(12, 0))}};
    // The "other" choice is a marker and must not be stored itself. It sends collectRecord to the
    // typed text under the same key, here " Raffle ", which is stored trimmed.
    values.choices = {{QStringLiteral("acquisitionMethod"), ui::kOtherChoice},
                      {QStringLiteral("registeredTo"), QStringLiteral("Corporation")},
                      {QStringLiteral("trustId"), QStringLiteral("t1")}};
    values.flags = {{QStringLiteral("antique"), true}};
    // The id and archived values have no counterpart in the form values and must survive an edit.
    // The serial number is a form field without a text, so its old value must not leak through.
    const Record stored{{QStringLiteral("id"), QStringLiteral("f1")}, {QStringLiteral("archived"), true},
                        {QStringLiteral("serialNumber"), QStringLiteral("OLD")}};
    const Record record = ui::collectRecord(firearmKind().fields(), values, stored);
    EXPECT_EQ(record.value(QStringLiteral("id")), Value(QStringLiteral("f1")));
    EXPECT_EQ(record.value(QStringLiteral("archived")), Value(true));
    EXPECT_EQ(record.value(QStringLiteral("make")), Value(QStringLiteral("Colt")));
    EXPECT_EQ(record.value(QStringLiteral("model")), Value(QString())); // required
    // The key has to be present with a null, since a key left out could not be told from a field
    // the form never handled.
    EXPECT_TRUE(record.contains(QStringLiteral("importer")));
    EXPECT_EQ(record.value(QStringLiteral("importer")), Value());
    EXPECT_EQ(record.value(QStringLiteral("serialNumber")), Value()); // emptied by the form
    EXPECT_EQ(record.value(QStringLiteral("roundCount")), Value(1200));
    EXPECT_EQ(record.value(QStringLiteral("purchasePriceCents")), Value(1500));
    EXPECT_EQ(record.value(QStringLiteral("marketValueCents")), Value());
    EXPECT_EQ(record.value(QStringLiteral("manufactureYear")), Value(1911));
    EXPECT_EQ(record.value(QStringLiteral("acquisitionMethod")), Value(QStringLiteral("Raffle")));
    EXPECT_EQ(record.value(QStringLiteral("purchaseDate")),
              Value(QDateTime(QDate(2021, 3, 7), QTime(12, 0)).toMSecsSinceEpoch()));
    EXPECT_EQ(record.value(QStringLiteral("antique")), Value(true));
    // No flag was given for this field, and a missing flag is stored as false, not as null.
    EXPECT_EQ(record.value(QStringLiteral("curioRelic")), Value(false));
    EXPECT_EQ(record.value(QStringLiteral("registeredTo")), Value(QStringLiteral("Corporation")));
    // Registered to a corporation, so the trust no longer applies.
    EXPECT_EQ(record.value(QStringLiteral("trustId")), Value());
}

TEST(ItemFormCollect, requiredFieldsLeftEmptyAreStoredAsEmptyText)
{
    const Record record = ui::collectRecord(bowKind().fields(), {}, std::nullopt);
    EXPECT_EQ(record.value(QStringLiteral("bowType")), Value(QString()));
}

TEST(ItemFormCollect, theItemLinkIsSplitIntoKindAndId)
{
    struct Case {
        std::optional<QString> choice;
        Value kind;
        Value id;
    } cases[] = {
        {QStringLiteral("firearm:f1"), QStringLiteral("firearm"), QStringLiteral("f1")},
        {QStringLiteral("firearm:"), Value(), Value()},
        {std::nullopt, Value(), Value()},
    };
    for (const Case& c : cases) {
        ui::ItemFormValues values;
        // Without a choice the key stays out of the map altogether, which is a different input
        // from "firearm:", where a kind is named but the id is empty. Both must clear the two link
        // columns together, so that no kind is stored without an id.
        if (c.choice)
            values.choices.insert(QStringLiteral("linkedItemId"), *c.choice);
        const Record record = ui::collectRecord(accessoryKind().fields(), values, std::nullopt);
        EXPECT_EQ(record.value(QStringLiteral("linkedItemType")), c.kind) << c.choice.value_or("none").toStdString();
        EXPECT_EQ(record.value(QStringLiteral("linkedItemId")), c.id);
    }
}

TEST(ItemFormValidate, givesTheFirstMessageThatApplies)
{
    // The upper year limit follows the clock: with 2026 as the current year, 2027 still passes. A
    // fixed clock keeps the expected message the same whenever the test runs.
    const Clock clock = fixedClock(QDateTime(QDate(2026, 6, 1), QTime(12, 0)));
    // Takes the first kind that has the key, in the order of allKinds(). A misspelt key gives a
    // blank FieldSpec, so the case then fails on its message and not on the lookup.
    const auto field = [](const QString& key) {
        for (const models::TableItemKind* kind : models::allKinds()) {
            if (const models::FieldSpec* fieldSpec = models::findField(kind->fields(), key))
                return *fieldSpec;
        }
        return models::FieldSpec{};
    };
    struct Case {
        const char* key;
        const char* text;
        std::optional<QString> message;
    } cases[] = {
        {"bowType", "  ", QStringLiteral("Bow type is required")},
        {"make", "", QStringLiteral("Make is required")},
        {"importer", "", std::nullopt},
        {"manufactureYear", "191", QStringLiteral("Enter a 4-digit year")},
        {"manufactureYear", "1699", QStringLiteral("Year must be between 1700 and 2027")},
        {"manufactureYear", "2027", std::nullopt},
        {"shotWeightOz", "heavy", QStringLiteral("Enter ounces, e.g. 1 1/8 or 1.125")},
        {"shotWeightOz", "1 1/8", std::nullopt},
        {"roundCount", "lots", QStringLiteral("Enter a number, e.g. 38")},
        {"finishPercent", "101", QStringLiteral("At most 100")},
        {"finishPercent", "100", std::nullopt},
        {"purchasePriceCents", "$", QStringLiteral("Enter an amount, e.g. 599.99")},
        {"purchasePriceCents", "99999999999999999999", QStringLiteral("Enter an amount, e.g. 599.99")},
        {"purchasePriceCents", "-5", QStringLiteral("Cannot be negative")},
        {"purchasePriceCents", "1,299.99", std::nullopt},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::validateFieldText(field(QString::fromUtf8(c.key)), QString::fromUtf8(c.text), clock),
                  c.message)
            << c.key << " " << c.text;
    // The label is put in lower case inside the sentence: "Brand" becomes "the brand".
    EXPECT_EQ(ui::typeTheOtherMessage(QStringLiteral("Brand")), QStringLiteral("Type the brand, or pick one from the list"));
}

} // namespace
