#include "app/services/box_label_parser.h"

#include <gtest/gtest.h>

using services::BoxScan;
using services::parseBoxText;

namespace {

std::string describe(const BoxScan& scan)
{
    auto text = [](const std::optional<QString>& value) { return value ? value->toStdString() : std::string("-"); };
    auto number = [](const std::optional<qint64>& value) { return value ? std::to_string(*value) : std::string("-"); };
    return "brand=" + text(scan.brand) + " caliber=" + text(scan.caliber) + " grain=" + number(scan.grain)
        + " load=" + text(scan.load) + " count=" + number(scan.count);
}

struct LabelCase {
    const char* label;
    QStringList knownBrands;
    QStringList knownCalibers;
    BoxScan expected;
};

} // namespace

TEST(BoxLabelParser, labelTexts_giveTheirScans)
{
    const LabelCase cases[] = {
        // The longest calibre name wins over a shorter one inside it.
        {"Blazer Brass 9mm Luger 115 Grain FMJ 50 Rounds", {}, {},
         {.brand = "Blazer", .caliber = "9mm Luger", .grain = 115, .load = "FMJ", .count = 50}},
        // Line breaks and runs of blanks are one blank.
        {"Blazer Brass\n9mm   Luger\n\t115 Grain", {}, {}, {.brand = "Blazer", .caliber = "9mm Luger", .grain = 115}},
        {"308 Winchester", {}, {}, {.caliber = ".308 Win"}},
        {".308 Win", {}, {}, {.caliber = ".308 Win"}},
        {"308 Win", {}, {}, {.caliber = ".308 Win"}},
        {"5,56 NATO", {}, {}, {.caliber = "5.56 NATO"}},
        {"7.62 x 39mm", {}, {}, {.caliber = "7.62x39mm"}},
        {"7.62\u00d739mm", {}, {}, {.caliber = "7.62x39mm"}},
        {"30 06 Springfield", {}, {}, {.caliber = ".30-06 Springfield"}},
        {"12 GA 00 Buck", {}, {}, {.caliber = "12 gauge", .load = "Buckshot"}},
        // A recognised calibre's words are not read again as a brand.
        {"300 Winchester Magnum 180 gr Hornady", {}, {}, {.brand = "Hornady", .caliber = ".300 Win Mag", .grain = 180}},
        // The brand named first wins; at the same start the longer name.
        {"Federal Premium American Eagle", {}, {}, {.brand = "Federal"}},
        {"American Eagle by Federal", {}, {}, {.brand = "American Eagle"}},
        {"S&B 9mm 124gr", {}, {}, {.brand = "Sellier & Bellot", .caliber = "9mm", .grain = 124}},
        {"PPU 7.62x39mm", {}, {}, {.brand = "Prvi Partizan", .caliber = "7.62x39mm"}},
        // "AE" only in capitals, only when no other brand is named.
        {"AE 9mm", {}, {}, {.brand = "American Eagle", .caliber = "9mm"}},
        {"ae 9mm", {}, {}, {.caliber = "9mm"}},
        // Handload is never read from a label.
        {"Handload 45 Auto", {}, {}, {.caliber = ".45 ACP"}},
        {"Handload Hornady", {}, {}, {.brand = "Hornady"}},
        {"Handload", {"Handload"}, {}, {}},
        // The collection's own names are read like built-in ones.
        {"Federal Gold Medal .308 Win 168 gr", {"Federal Gold Medal"}, {},
         {.brand = "Federal Gold Medal", .caliber = ".308 Win", .grain = 168}},
        {"federal 9mm", {"federal"}, {}, {.brand = "Federal", .caliber = "9mm"}},
        {"6.5 PRC 143 gr", {}, {" 6.5 PRC ", ""}, {.caliber = "6.5 PRC", .grain = 143}},
        // Loads: the first phrase of the table that occurs.
        {"Jacketed Hollow Point", {}, {}, {.load = "JHP"}},
        {"Pointed Soft Point", {}, {}, {.load = "Soft point"}},
        {"V Max", {}, {}, {.load = "Ballistic tip"}},
        {"HP 20 rds", {}, {}, {.load = "Hollow point", .count = 20}},
        {"SPEER", {}, {}, {.brand = "Speer"}},
        // Counts: a count word first, else "box of"; 0 is none.
        {"Box of 20", {}, {}, {.count = 20}},
        {"25 shells box of 10", {}, {}, {.count = 25}},
        {"0 rounds", {}, {}, {}},
        {"1000-count", {}, {}, {.count = 1000}},
        {"2.5 rounds", {}, {}, {}},
        // Grain: one to three digits before a grain word.
        {"55gn", {}, {}, {.grain = 55}},
        {"1155 grain", {}, {}, {}},
        {"", {}, {}, {}},
        {"nothing useful here", {}, {}, {}},
    };
    for (const LabelCase& c : cases) {
        const BoxScan scan = parseBoxText(QString::fromUtf8(c.label), c.knownBrands, c.knownCalibers);
        EXPECT_EQ(scan, c.expected) << c.label << "\n  got      " << describe(scan) << "\n  expected "
                                    << describe(c.expected);
    }
}

TEST(BoxLabelParser, namesOfTheCollection_areLiteralText)
{
    const QStringList brands{QStringLiteral("Ammo.*Inc"), QStringLiteral("(Zed)+"), QStringLiteral("Smile \U0001F600")};
    EXPECT_EQ(parseBoxText(QStringLiteral("AmmoXYZInc 9mm"), brands).brand, std::nullopt);
    EXPECT_EQ(parseBoxText(QStringLiteral("Ammo.*Inc 9mm"), brands).brand, QStringLiteral("Ammo.*Inc"));
    EXPECT_EQ(parseBoxText(QStringLiteral("ZedZed"), brands).brand, std::nullopt);
    EXPECT_EQ(parseBoxText(QStringLiteral("(Zed)+ 9mm"), brands).brand, QStringLiteral("(Zed)+"));
    EXPECT_EQ(parseBoxText(QStringLiteral("Smile \U0001F600 9mm"), brands).brand, QStringLiteral("Smile \U0001F600"));

    const QStringList calibers{QStringLiteral("[a-z]+"), QStringLiteral("\\d")};
    EXPECT_EQ(parseBoxText(QStringLiteral("abc 5"), {}, calibers).caliber, std::nullopt);
    EXPECT_EQ(parseBoxText(QStringLiteral("x \\d y"), {}, calibers).caliber, QStringLiteral("\\d"));
}

TEST(BoxLabelParser, nameTouchingLettersOrDigits_isNotFound)
{
    EXPECT_EQ(parseBoxText(QStringLiteral("Federalist papers")).brand, std::nullopt);
    EXPECT_EQ(parseBoxText(QStringLiteral("x9mm")).caliber, std::nullopt);
    EXPECT_EQ(parseBoxText(QStringLiteral("(9mm)")).caliber, QStringLiteral("9mm"));
}
