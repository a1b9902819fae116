/*
 * Checks the table that data::jurisdictions() gives: how many entries it has, their order, and the
 * flags, link and source each carries. The first two tests walk the whole table, while the later
 * ones look single entries up through jurisdictionByCode(), which gives an empty optional for a
 * code it does not match. Adding or dropping an entry means changing the expected codes here too.
 */
#include "app/data/jurisdictions.h"

#include <gtest/gtest.h>

#include <QRegularExpression>
#include <QSet>
#include <QUrl>

TEST(Jurisdictions, theTableHoldsFiftySixInNameOrder)
{
    const auto all = data::jurisdictions();
    // Asserted, not just expected, because the loop below uses the table's places to index codes:
    // a 57th entry would read past the end of that list.
    ASSERT_EQ(all.size(), 56u);
    // The codes stand in the order of the names, not of their own letters: AL comes before AK, and
    // VI sits between TX and UT because its name begins with "U.S.".
    const QStringList codes{"AL", "AK", "AS", "AZ", "AR", "CA", "CO", "CT", "DE", "DC", "FL", "GA", "GU", "HI",
                            "ID", "IL", "IN", "IA", "KS", "KY", "LA", "ME", "MD", "MA", "MI", "MN", "MS", "MO",
                            "MT", "NE", "NV", "NH", "NJ", "NM", "NY", "NC", "ND", "MP", "OH", "OK", "OR", "PA",
                            "PR", "RI", "SC", "SD", "TN", "TX", "VI", "UT", "VT", "VA", "WA", "WV", "WI", "WY"};
    for (size_t i = 0; i < all.size(); ++i)
        EXPECT_EQ(all[i].code, codes[qsizetype(i)]);
    // Strictly less, so two entries of the same name fail as well as two out of order.
    for (size_t i = 1; i < all.size(); ++i)
        EXPECT_LT(all[i - 1].name.compare(all[i].name, Qt::CaseInsensitive), 0) << all[i].name.toStdString();
}

TEST(Jurisdictions, flagsAndLinksOfEveryEntry)
{
    const QSet<QString> territories{"AS", "GU", "MP", "PR", "VI"};
    for (const data::Jurisdiction& j : data::jurisdictions()) {
        EXPECT_EQ(j.territory, territories.contains(j.code)) << j.code.toStdString();
        EXPECT_EQ(j.official, j.code != QLatin1String("AS")) << j.code.toStdString();
        // Strict mode makes a malformed link invalid, where the tolerant default would quietly
        // repair it.
        const QUrl url(j.url, QUrl::StrictMode);
        EXPECT_TRUE(url.isValid() && url.scheme() == QLatin1String("https") && !url.host().isEmpty())
            << j.url.toStdString();
        EXPECT_FALSE(j.source.trimmed().isEmpty()) << j.code.toStdString();
        EXPECT_TRUE(QRegularExpression(QStringLiteral("^[A-Z]{2}$")).match(j.code).hasMatch());
    }
}

TEST(Jurisdictions, sourcesNamedForTheKnownEntries)
{
    const struct {
        const char* code;
        const char* source;
    } cases[] = {
        {"AL", "Alabama Law Enforcement Agency"},
        {"AK", "Alaska Department of Public Safety"},
        {"CA", "California DOJ, Bureau of Firearms"},
        {"DC", "DC Metropolitan Police Department"},
        {"AS", "American Samoa Bar Association (A.S. Code Title 46, Ch. 42)"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(data::jurisdictionByCode(QString::fromUtf8(c.code))->source, QString::fromUtf8(c.source));
}

TEST(Jurisdictions, jurisdictionByCode_matchesExactly)
{
    const std::optional<data::Jurisdiction> samoa = data::jurisdictionByCode(QStringLiteral("AS"));
    ASSERT_TRUE(samoa);
    EXPECT_EQ(samoa->name, QStringLiteral("American Samoa"));
    EXPECT_FALSE(samoa->official);
    EXPECT_TRUE(samoa->territory);

    const std::optional<data::Jurisdiction> islands = data::jurisdictionByCode(QStringLiteral("VI"));
    ASSERT_TRUE(islands);
    EXPECT_EQ(islands->name, QStringLiteral("U.S. Virgin Islands"));
    EXPECT_TRUE(islands->official);
    EXPECT_TRUE(islands->territory);

    // Lower case, a space on either side and an extra letter all miss, so callers must trim and
    // upper-case a code themselves.
    for (const char* code : {"al", " AL", "AL ", "XX", "", "ALA"})
        EXPECT_EQ(data::jurisdictionByCode(QString::fromUtf8(code)), std::nullopt) << code;
}

TEST(Jurisdictions, link_titlesTheJurisdiction)
{
    const data::Jurisdiction guam = *data::jurisdictionByCode(QStringLiteral("GU"));
    // The extra parentheses keep the macro from splitting the braced value at its commas.
    EXPECT_EQ(guam.link(), (data::LawLink{QStringLiteral("Guam firearm laws & licensing"), guam.url, guam.source}));
    EXPECT_EQ(data::jurisdictionByCode(QStringLiteral("TX"))->link().title, QStringLiteral("Texas firearm laws & licensing"));
}
