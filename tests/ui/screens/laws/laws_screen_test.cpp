/*
 * Drives the laws page as a user would and checks the outcome in three places: the widgets shown,
 * the app state, and the value under the preference key in the store. The tests open the page over
 * the fixture's state, find widgets by object name, and click or press keys on them. Choices are
 * written asynchronously, so a test waits for the state or the store before it compares. Link
 * opening goes through a replaceable opener, which lets a test record the address and play a
 * missing browser.
 */
#include "app/ui/screens/laws/laws_screen.h"

#include "app/ui/external_link.h"
#include "app/ui/screens/laws/law_link_tile.h"
#include "app/ui/notices.h"
#include "ui/screens/secondary_screen_fixture.h"

#include <QLabel>
#include <QListView>

using ui::LawLinkTile;
using ui::LawsScreen;

namespace {

class LawsScreenTest : public SecondaryScreenFixture {
protected:
    void TearDown() override
    {
        // The opener is set through a free function and so outlives a test. The one installed
        // below captures locals of its test by reference, so it has to be gone before another test
        // runs.
        ui::setLinkOpener({});
        SecondaryScreenFixture::TearDown();
    }
    // Visibility is asked relative to the screen, so a label hidden by itself or by a parent
    // inside the page is left out, and a text that merely exists does not count as shown.
    QStringList texts(QWidget* screen)
    {
        QStringList all;
        for (auto* label : screen->findChildren<QLabel*>())
            if (label->isVisibleTo(screen))
                all << label->text();
        return all;
    }
    // Gives null both when the tile does not exist and when it is there but hidden, so callers can
    // read null as "no home link on the page".
    LawLinkTile* homeLink(QWidget* screen)
    {
        QCoreApplication::processEvents(); // a tile added to a shown page shows on the next turn
        auto* tile = screen->findChild<LawLinkTile*>(QStringLiteral("laws-home-link"));
        return tile && tile->isVisibleTo(screen) ? tile : nullptr;
    }
    // Opens the jurisdiction sheet from the page and gives its list.
    QListView* openSheet(LawsScreen* screen)
    {
        screen->findChild<QAbstractButton*>(QStringLiteral("laws-home-state"))->click();
        QWidget* sheet = awaitPanel(QStringLiteral("home-state-sheet"));
        return sheet ? sheet->findChild<QListView*>(QStringLiteral("home-state-list")) : nullptr;
    }
    // The codes of the rows whose radio mark is filled: the one the list starts on.
    static QString markedCode(QListView* list) { return list->currentIndex().data(Qt::UserRole).toString(); }
};

TEST_F(LawsScreenTest, withoutAHomeStateThePageAsksForOne)
{
    auto* screen = open<LawsScreen>(*state);
    const QStringList shown = texts(screen);
    EXPECT_TRUE(shown.contains(QStringLiteral("Not set: tap to choose")));
    EXPECT_TRUE(shown.contains(QStringLiteral("Choose your home state to see its official firearm-law page.")));
    EXPECT_EQ(homeLink(screen), nullptr);
    QStringList federal;
    for (LawLinkTile* tile : screen->findChildren<LawLinkTile*>())
        federal << tile->title();
    // All link tiles under the page are collected, hidden ones too, and the lists must match in
    // order. This also shows that no further tile exists while no home state is set.
    EXPECT_EQ(federal, (QStringList{QStringLiteral("ATF: Update to NFA Transfer Guidance (current)"),
                                    QStringLiteral("ATF: National Firearms Act"),
                                    QStringLiteral("ATF: State Laws and Published Ordinances")}));
    EXPECT_TRUE(shown.contains(QStringLiteral("Links last verified: October 23, 2026. Clicking a link opens your web "
                                              "browser; this app itself never connects to the internet.")));
}

TEST_F(LawsScreenTest, theSheetMarksTheStoredChoiceAndStoresTheNewOne)
{
    auto* screen = open<LawsScreen>(*state);
    // The cases form a chain on one page: each starts from what the one before it left stored.
    // None becomes TX, TX becomes PR, Escape keeps PR, "Not set" clears it, and Escape then keeps
    // it cleared. Reordering them breaks the expected start marks.
    const struct {
        const char* stored; // empty: none
        const char* chosen; // empty: "Not set"; null: dismissed with Escape
    } cases[] = {{"", "TX"}, {"TX", "PR"}, {"PR", nullptr}, {"PR", ""}, {"", nullptr}};
    for (const auto& c : cases) {
        QListView* list = openSheet(screen);
        ASSERT_NE(list, nullptr);
        const QAbstractItemModel* rows = list->model();
        EXPECT_EQ(markedCode(list), QString::fromLatin1(c.stored));
        EXPECT_EQ(rows->index(0, 0).data().toString(), QStringLiteral("Not set"));
        // Row 0 is "Not set", which leaves 56 rows for jurisdictions.
        EXPECT_EQ(rows->rowCount(), 57);
        if (c.chosen) {
            // The "Not set" row carries an empty code, so a chosen value of "" finds row 0 by the
            // same comparison as a real code.
            for (int i = 0; i < rows->rowCount(); ++i)
                if (rows->index(i, 0).data(Qt::UserRole).toString() == QString::fromLatin1(c.chosen)) {
                    list->setCurrentIndex(rows->index(i, 0));
                    QTest::keyClick(list, Qt::Key_Return);
                }
        } else {
            QTest::keyClick(list, Qt::Key_Escape);
        }
        ASSERT_TRUE(awaitPanelGone(QStringLiteral("home-state-sheet")));
        const QString expected = QString::fromLatin1(c.chosen ? c.chosen : c.stored);
        ASSERT_TRUE(QTest::qWaitFor([&] { return state->homeState().value_or(QString()) == expected; }, 5000));
        // Clearing the choice must remove the stored value altogether; an empty string left under
        // the key would fail here.
        EXPECT_EQ(store->stored("pref_home_state"), expected.isEmpty() ? std::nullopt : std::optional(expected));
        EXPECT_EQ(homeLink(screen) != nullptr, !expected.isEmpty());
    }
}

TEST_F(LawsScreenTest, onlyAJurisdictionWithoutAnOfficialPageCarriesTheNote)
{
    auto* screen = open<LawsScreen>(*state);
    int unofficial = 0;
    for (const data::Jurisdiction& jurisdiction : data::jurisdictions()) {
        await(state->setHomeState(jurisdiction.code));
        LawLinkTile* tile = homeLink(screen);
        ASSERT_NE(tile, nullptr) << qPrintable(jurisdiction.code);
        EXPECT_EQ(tile->link(), jurisdiction.link());
        EXPECT_EQ(tile->note().has_value(), !jurisdiction.official) << qPrintable(jurisdiction.code);
        if (tile->note()) {
            ++unofficial;
            EXPECT_EQ(*tile->note(), QStringLiteral("No official government page found; this is a reputable unofficial copy."));
        }
    }
    // Without this the note's wording could go unchecked: if every jurisdiction were official, the
    // branch above would not run at all.
    EXPECT_GE(unofficial, 1);
}

TEST_F(LawsScreenTest, gotItHidesTheDisclaimerForGood)
{
    auto* screen = open<LawsScreen>(*state);
    QWidget* card = screen->findChild<QWidget*>(QStringLiteral("laws-disclaimer"));
    ASSERT_TRUE(card->isVisibleTo(screen));
    screen->findChild<ui::GotItButton*>(QStringLiteral("got-it-laws_disclaimer"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !card->isVisibleTo(screen); }, 5000));
    // The card can be hidden before the write is done, so the store is waited for separately. The
    // second page then opens with the dismissal already stored.
    ASSERT_TRUE(QTest::qWaitFor([&] { return store->stored("pref_dismissed_notices").has_value(); }, 5000));
    navigator.pop();
    auto* again = open<LawsScreen>(*state);
    EXPECT_FALSE(again->findChild<QWidget*>(QStringLiteral("laws-disclaimer"))->isVisibleTo(again));
    // The page stays open during the reset, so the card has to come back by itself, without the
    // page being opened again.
    await(state->resetDismissedNotices());
    EXPECT_TRUE(again->findChild<QWidget*>(QStringLiteral("laws-disclaimer"))->isVisibleTo(again));
}

TEST_F(LawsScreenTest, aLinkTileShowsItsHostAndOpensTheLinkOrSaysNoBrowserTookIt)
{
    // An address without a host, such as a mailto one, gives an empty text, while one that cannot
    // be parsed is shown as it stands.
    const struct {
        const char* url;
        const char* host;
    } hosts[] = {{"https://www.atf.gov/firearms", "www.atf.gov"}, {"mailto:someone", ""}, {"http://[bad", "http://[bad"}};
    for (const auto& c : hosts)
        EXPECT_EQ(LawLinkTile::hostOf(QString::fromLatin1(c.url)), QString::fromLatin1(c.host)) << c.url;

    QStringList opened;
    bool browserPresent = true;
    ui::setLinkOpener([&](const QUrl& url) {
        opened << url.toString();
        return browserPresent;
    });
    auto* screen = open<LawsScreen>(*state);
    LawLinkTile* tile = screen->findChildren<LawLinkTile*>().first();
    EXPECT_EQ(tile->subtitle(), QStringLiteral("Bureau of Alcohol, Tobacco, Firearms and Explosives\n") +
                                    LawLinkTile::hostOf(tile->link().url));
    tile->setFocus();
    QTest::keyClick(tile, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return opened.size() == 1; }, 5000));
    EXPECT_EQ(opened.first(), tile->link().url);
    browserPresent = false;
    // The opener now returns false, which the page must turn into a message naming the full
    // address.
    tile->click();
    EXPECT_EQ(awaitSnack(), QStringLiteral("No web browser found to open ") + tile->link().url);
}

} // namespace
