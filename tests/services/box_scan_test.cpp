/*
 * Checks the value type that holds what was read from an ammunition box: merging two scans,
 * listing what is missing, and turning a scan into form fields, JSON and back. Unset fields are
 * left out of each output instead of being written as empty values. The last test builds a scan
 * from a stored lot.
 */
#include "app/services/box_scan.h"

#include "app/data/row_errors.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

using data::Record;
using data::Value;
using services::BoxScan;

TEST(BoxScan, fillFrom_keepsOwnFieldsAndTakesTheMissingOnes)
{
    const BoxScan first{.brand = "Federal", .grain = 124};
    const BoxScan second{.brand = "Hornady", .caliber = "9mm", .grain = 115, .count = 50};
    EXPECT_EQ(first.fillFrom(second), (BoxScan{.brand = "Federal", .caliber = "9mm", .grain = 124, .count = 50}));
    EXPECT_EQ(BoxScan{}.fillFrom(second), second);
    EXPECT_EQ(second.fillFrom(BoxScan{}), second);
}

TEST(BoxScan, missing_listsUnsetFieldsInFormOrder)
{
    // The order here and in the prefill starts with the calibre, unlike the JSON, which starts
    // with the brand.
    EXPECT_EQ(BoxScan{}.missing(), (QStringList{"Caliber", "Brand", "Load", "Grain", "Count"}));
    EXPECT_EQ((BoxScan{.brand = "CCI", .count = 100}.missing()), (QStringList{"Caliber", "Load", "Grain"}));
    // The extra parentheses keep the macro from splitting its argument at the commas inside the
    // braces.
    EXPECT_TRUE((BoxScan{.brand = "b", .caliber = "c", .grain = 1, .load = "l", .count = 2}.missing().isEmpty()));
}

TEST(BoxScan, prefill_givesLotFieldsWithCountAsQuantity)
{
    const Record prefill = BoxScan{.brand = "CCI", .caliber = ".22 LR", .count = 100}.prefill();
    EXPECT_EQ(prefill.keys(), (QStringList{"caliber", "brand", "quantity"}));
    EXPECT_EQ(prefill.value("quantity"), Value(100));
    EXPECT_TRUE(BoxScan{}.prefill().isEmpty());
}

TEST(BoxScan, json_holdsSetFieldsInOrderAndReadsBack)
{
    const BoxScan scan{.brand = "Federal", .caliber = "9mm", .grain = 124, .load = "JHP", .count = 50};
    EXPECT_EQ(scan.toJson().dump(), R"({"brand":"Federal","caliber":"9mm","grain":124,"load":"JHP","count":50})");
    EXPECT_EQ(BoxScan{.caliber = "9mm"}.toJson().dump(), R"({"caliber":"9mm"})");
    EXPECT_EQ(BoxScan::fromJson(scan.toJson()), scan);
    // A key that is no scan field is ignored, and null reads as unset.
    EXPECT_EQ(BoxScan::fromJson(nlohmann::ordered_json::parse(R"({"caliber":"9mm","lotId":"x","brand":null})")),
              BoxScan{.caliber = "9mm"});
}

TEST(BoxScan, jsonOfWrongType_failsWithTypeError)
{
    // Nothing is converted: digits in quotes are no number, 1.5 is no count, and an array is no
    // scan.
    for (const char* text : {R"({"grain":"124"})", R"({"brand":5})", R"({"count":1.5})", R"([])"})
        EXPECT_THROW(BoxScan::fromJson(nlohmann::ordered_json::parse(text)), data::TypeError) << text;
}

TEST(BoxScan, lotScan_takesLotFieldsAndAPositiveCount)
{
    // The lot's own quantity of 7 must not turn up as the count, which comes from the second
    // argument alone; 0 leaves it unset. The null load reads as unset.
    const Record lot{{"brand", "Federal"}, {"caliber", "9mm"}, {"grain", 124}, {"load", Value()}, {"quantity", 7}};
    EXPECT_EQ(services::lotScan(lot, 50), (BoxScan{.brand = "Federal", .caliber = "9mm", .grain = 124, .count = 50}));
    EXPECT_EQ(services::lotScan(lot, 0), (BoxScan{.brand = "Federal", .caliber = "9mm", .grain = 124}));
    EXPECT_EQ(services::lotScan(lot), (BoxScan{.brand = "Federal", .caliber = "9mm", .grain = 124}));
}
