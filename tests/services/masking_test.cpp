/*
 * Checks which record fields are masked and how their values are shortened, while other fields and
 * the order of the keys stay unchanged.
 */
#include "app/services/masking.h"

#include <gtest/gtest.h>

TEST(MaskingTest, maskedKeys_areTheFieldsTheCataloguesMarkAsMasked)
{
    // Sorted so that the test does not depend on the order in which the keys are returned.
    QStringList keys = services::maskedKeys();
    keys.sort();
    EXPECT_EQ(keys, (QStringList{"disposedToIdNumber", "extraSerials", "serialNumber", "taxStampNumber", "taxStampSerial"}));
}

TEST(MaskingTest, maskRow_tableOfCases)
{
    // Text is trimmed and cut to its last four characters behind "****", so "  123456789 " gives
    // "****6789". "ABCD" has only four, so none are shown. Several lines count as one text. Blank
    // text becomes empty; null and integers pass through.
    struct Case {
        data::Value value;
        data::Value expected;
    } cases[] = {
        {"ABCD", "****"},
        {"A", "****"},
        {"  123456789 ", "****6789"},
        {"", ""},
        {"    ", ""},
        {"SN1\nSN2-7788", "****7788"},
        {data::Value(), data::Value()},
        {qint64(123456), qint64(123456)},
    };
    for (const Case& c : cases) {
        const data::Record masked = services::maskRow(data::Record{{"make", "Colt"}, {"serialNumber", c.value}, {"roundCount", 500}});
        EXPECT_EQ(masked.value("serialNumber"), c.expected) << c.value.toString().toStdString();
        EXPECT_EQ(masked.value("make"), data::Value("Colt"));
        EXPECT_EQ(masked.value("roundCount"), data::Value(500));
        EXPECT_EQ(masked.keys(), (QStringList{"make", "serialNumber", "roundCount"}));
    }
    const data::Record all = services::maskRow(data::Record{{"taxStampNumber", "TS-0001234"},
                                                            {"taxStampSerial", "99"},
                                                            {"disposedToIdNumber", "D1234567 (TX)"}});
    EXPECT_EQ(all, (data::Record{{"taxStampNumber", "****1234"}, {"taxStampSerial", "****"}, {"disposedToIdNumber", "****(TX)"}}));
}
