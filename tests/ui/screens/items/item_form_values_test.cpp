/*
 * Checks how a record turns into the values of an item form's editors, and how the form reads
 * those values back. ui::startRecord picks the record to begin with, and ui::fillValues spreads
 * its fields over texts, choices, dates and flags by field type. ui::missingNow and ui::rawValues
 * then work from these maps as they change, and ui::isShown decides from the raw values whether a
 * field appears. The functions are called directly, without a window or a database.
 */
#include "app/ui/screens/items/item_form_values.h"

#include "app/models/item_kind.h"

#include <gtest/gtest.h>

namespace {

using data::Record;
using data::Value;
using models::accessoryKind;
using models::ammoKind;
using models::firearmKind;

TEST(ItemFormStart, prefillGoesOverTheDefaultsOfANewRecordOnly)
{
    const Record prefill{{QStringLiteral("brand"), QStringLiteral("Federal")}, {QStringLiteral("quantity"), 50}};
    const Record start = ui::startRecord(ammoKind(), prefill, std::nullopt);
    EXPECT_EQ(start.value(QStringLiteral("quantity")), Value(50));
    EXPECT_EQ(start.value(QStringLiteral("brand")), Value(QStringLiteral("Federal")));
    // Without a prefill the quantity starts at 0, so the 50 above did replace a default.
    EXPECT_EQ(ui::startRecord(ammoKind(), std::nullopt, std::nullopt).value(QStringLiteral("quantity")), Value(0));
    const Record row{{QStringLiteral("id"), QStringLiteral("a")}};
    // An existing row comes back unchanged: it gains neither the prefilled brand nor a default
    // quantity.
    EXPECT_EQ(ui::startRecord(ammoKind(), prefill, row), row);
}

TEST(ItemFormStart, eachFieldTypeFillsItsEditor)
{
    // Records hold a date as milliseconds since the epoch. The value is built from local time,
    // like the one it is compared with below.
    const qint64 ms = QDateTime(QDate(2021, 3, 7), QTime(12, 0)).toMSecsSinceEpoch();
    const Record start{
        {QStringLiteral("make"), QStringLiteral("Colt")},
        {QStringLiteral("purchasePriceCents"), 5},
        {QStringLiteral("purchaseDate"), ms},
        {QStringLiteral("lastUsedDate"), QStringLiteral("yesterday")},
        {QStringLiteral("acquisitionMethod"), QStringLiteral(" purchase ")},
        {QStringLiteral("dispositionReason"), QStringLiteral("Sold")},
        {QStringLiteral("antique"), true},
        {QStringLiteral("curioRelic"), QStringLiteral("true")},
        {QStringLiteral("manufactureYear"), 1911},
        {QStringLiteral("registeredTo"), QStringLiteral("Trust")},
    };
    const ui::ItemFormValues values = ui::fillValues(firearmKind().fields(), start);
    EXPECT_EQ(values.texts.value(QStringLiteral("make")), QStringLiteral("Colt"));
    // Money is stored in whole cents, so 5 is shown as "0.05".
    EXPECT_EQ(values.texts.value(QStringLiteral("purchasePriceCents")), QStringLiteral("0.05"));
    // The record has no market value. value() returns an empty string for an absent key too, so
    // this holds whether or not an empty text was stored.
    EXPECT_EQ(values.texts.value(QStringLiteral("marketValueCents")), QString());
    EXPECT_EQ(values.dates.value(QStringLiteral("purchaseDate")), QDateTime(QDate(2021, 3, 7), QTime(12, 0)));
    // Text where a date number belongs gives no entry at all, rather than an invalid date.
    EXPECT_FALSE(values.dates.contains(QStringLiteral("lastUsedDate")));
    // Differing from an option only in case: typed under "Other".
    EXPECT_EQ(values.choices.value(QStringLiteral("acquisitionMethod")), ui::kOtherChoice);
    // The spaces around " purchase " are trimmed, but its case is kept.
    EXPECT_EQ(values.texts.value(QStringLiteral("acquisitionMethod")), QStringLiteral("purchase"));
    // "Sold" is one of the options, so the choice itself carries it and the text for "Other" stays
    // empty.
    EXPECT_EQ(values.choices.value(QStringLiteral("dispositionReason")), QStringLiteral("Sold"));
    EXPECT_TRUE(values.texts.value(QStringLiteral("dispositionReason")).isEmpty());
    EXPECT_TRUE(values.flags.value(QStringLiteral("antique")));
    // Only a real boolean sets a flag; the text "true" leaves it off.
    EXPECT_FALSE(values.flags.value(QStringLiteral("curioRelic")));
    EXPECT_EQ(values.texts.value(QStringLiteral("manufactureYear")), QStringLiteral("1911"));
    EXPECT_EQ(values.choices.value(QStringLiteral("registeredTo")), QStringLiteral("Trust"));
    EXPECT_FALSE(values.choices.contains(QStringLiteral("trustId")));
}

TEST(ItemFormStart, anItemLinkNeedsTheKindAndTheId)
{
    const ui::ItemFormValues linked = ui::fillValues(
        accessoryKind().fields(),
        Record{{QStringLiteral("linkedItemType"), QStringLiteral("firearm")}, {QStringLiteral("linkedItemId"), QStringLiteral("f1")}});
    // The editor holds kind and id as one choice, "firearm:f1". With either part absent no such
    // choice can be built, as the second record shows.
    EXPECT_EQ(linked.choices.value(QStringLiteral("linkedItemId")), QStringLiteral("firearm:f1"));
    const ui::ItemFormValues unlinked =
        ui::fillValues(accessoryKind().fields(), Record{{QStringLiteral("linkedItemId"), QStringLiteral("f1")}});
    EXPECT_FALSE(unlinked.choices.contains(QStringLiteral("linkedItemId")));
}

TEST(ItemFormMissing, aZeroQuantityCountsAsMissingUntilANumberIsTyped)
{
    ui::ItemFormValues values = ui::fillValues(ammoKind().fields(), ui::startRecord(ammoKind(), std::nullopt, std::nullopt));
    const QSet<QString> highlight{QStringLiteral("caliber"), QStringLiteral("brand"), QStringLiteral("quantity")};
    // The highlight set has no order of its own, so the expected order comes from the field list.
    // Quantity is missing here because a new record starts with 0.
    EXPECT_EQ(ui::missingNow(ammoKind().fields(), highlight, values),
              (QStringList{QStringLiteral("caliber"), QStringLiteral("brand"), QStringLiteral("quantity")}));
    values.texts[QStringLiteral("quantity")] = QStringLiteral("20");
    values.choices[QStringLiteral("brand")] = ui::kOtherChoice;
    // Picking "Other" is not enough: a text of only spaces still counts as missing. The picked
    // caliber and the typed 20 drop out of the list.
    values.texts[QStringLiteral("brand")] = QStringLiteral("  ");
    values.choices[QStringLiteral("caliber")] = QStringLiteral("9mm Luger");
    EXPECT_EQ(ui::missingNow(ammoKind().fields(), highlight, values), QStringList{QStringLiteral("brand")});
    values.texts[QStringLiteral("brand")] = QStringLiteral("Acme");
    EXPECT_TRUE(ui::missingNow(ammoKind().fields(), highlight, values).isEmpty());
}

TEST(ItemFormRaw, aTypedGaugeUnderOtherShowsTheShotgunFields)
{
    ui::ItemFormValues values = ui::fillValues(ammoKind().fields(), Record{});
    const models::FieldSpec* shellLength = models::findField(ammoKind().fields(), QStringLiteral("shellLength"));
    values.choices[QStringLiteral("caliber")] = ui::kOtherChoice;
    values.texts[QStringLiteral("caliber")] = QStringLiteral("16 gauge");
    // rawValues must put the text typed under "Other" in place of the choice. The caliber then
    // reads "16 gauge", which brings up shellLength, while "Custom .30" hides it again.
    EXPECT_TRUE(ui::isShown(*shellLength, ui::rawValues(ammoKind().fields(), std::nullopt, values), false));
    values.texts[QStringLiteral("caliber")] = QStringLiteral("Custom .30");
    EXPECT_FALSE(ui::isShown(*shellLength, ui::rawValues(ammoKind().fields(), std::nullopt, values), false));
}

TEST(ItemFormRaw, personalFieldsNeedTheCollectorSettingAndArchivedNeverShows)
{
    const Record raw = ui::rawValues(firearmKind().fields(), std::nullopt, {});
    // Counted so that the test fails if no field is marked personal, when the loop would check
    // nothing.
    int personal = 0;
    for (const models::FieldSpec* field : firearmKind().fields()) {
        if (field->personal) {
            ++personal;
            EXPECT_FALSE(ui::isShown(*field, raw, false)) << field->key.toStdString();
        }
    }
    EXPECT_GT(personal, 0);
    // Passing true here shows that the collector setting is not what hides this field.
    EXPECT_FALSE(ui::isShown(*models::findField(firearmKind().fields(), QStringLiteral("archived")), raw, true));
}

} // namespace
