/*
 * Drives a complete home screen inside its navigator with resizes, clicks and keys, and checks
 * what is then in front: a tab, the chooser panel, an item form, or the settings or backup page.
 * Loops close what they opened before the next round, since a leftover page or panel would change
 * what the next key does. Two things reach beyond a single screen: the applied theme, and the flag
 * from BackupBanner::laterThisRun(), which the banner tests reset by hand. Colours are checked on
 * rendered pixels, not on the widgets' settings.
 */
#include "app/ui/screens/home/home_screen.h"

#include "app/ui/screens/home/backup_banner.h"
#include "app/ui/screens/home/home_destinations.h"
#include "app/ui/screens/home/kind_chooser.h"
#include "app/ui/screens/items/item_form_screen.h"
#include "app/ui/widgets/app_bar.h"
#include "support/applied_theme.h"
#include "ui/screens/home/home_fixture.h"

#include "support/applied_theme.h"

#include <QLabel>
#include <QPushButton>
#include <QToolButton>

namespace {

class HomeScreenTest : public HomeFixture {
protected:
    // The item form on top, once its loads have finished (they outlive a closed form).
    ui::ItemFormScreen* awaitForm()
    {
        ui::ItemFormScreen* form = nullptr;
        (void)QTest::qWaitFor([&] {
            // The cast gives null while another page is on top, so the poll goes on until a form
            // is there and reports itself loaded. Tests wait here before they pop the form.
            form = qobject_cast<ui::ItemFormScreen*>(navigator->currentPage());
            return form && form->isLoaded();
        }, 10000);
        return form;
    }
};

TEST_F(HomeScreenTest, aWideWindowHasTheRailAndANarrowOneTheBottomBar)
{
    struct Case {
        int width;
        bool rail;
        ui::ModalPanel::Kind chooser;
    };
    // 960 is the first width with the rail, so 960 and 959 stand on both sides of the switch. The
    // chooser changes at the same width, from a dialog to a bottom sheet.
    const Case cases[] = {
        {1280, true, ui::ModalPanel::Kind::dialog},
        {960, true, ui::ModalPanel::Kind::dialog},
        {959, false, ui::ModalPanel::Kind::bottomSheet},
        {420, false, ui::ModalPanel::Kind::bottomSheet},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.width);
        navigator->resize(c.width, 720);
        QApplication::processEvents();
        auto* destinations = find<ui::HomeDestinations>(QStringLiteral("home-destinations"));
        EXPECT_EQ(destinations->isRail(), c.rail);
        EXPECT_EQ(home->isWide(), c.rail);
        if (c.rail) {
            EXPECT_LT(destinations->geometry().left(), 2);
        } else {
            EXPECT_GT(destinations->geometry().top(), 600);
        }
        home->addAnything();
        ASSERT_TRUE(QTest::qWaitFor([&] { return openPanel() != nullptr; }, 5000));
        EXPECT_EQ(openPanel()->kind(), c.chooser);
        if (c.rail) {
            EXPECT_LE(openPanel()->content()->width(), ui::KindChooserList::maxDialogWidth);
        }
        // The panel has to be gone before the next width, or openPanel() could return the old one
        // with the wrong kind. A depth of 1 then shows that home is the only page left.
        QTest::keyClick(openPanel(), Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return openPanel() == nullptr; }, 5000));
        QApplication::processEvents();
        EXPECT_EQ(navigator->depth(), 1);
    }
}

TEST_F(HomeScreenTest, theChooserOpensTheFormForEachKind)
{
    // Walks allKinds() instead of a fixed list, so a kind added there needs a chooser row named
    // "add-" plus its id, and a form titled "New" and its singular name.
    for (const models::TableItemKind* kind : models::allKinds()) {
        SCOPED_TRACE(kind->id().toStdString());
        ctrl(Qt::Key_N);
        ASSERT_TRUE(QTest::qWaitFor([&] { return openPanel() != nullptr; }, 5000));
        auto* row = openPanel()->findChild<QPushButton*>(QStringLiteral("add-") + kind->id());
        ASSERT_NE(row, nullptr);
        EXPECT_EQ(row->text(), QStringLiteral("Add ") + kind->singular().toLower());
        row->click();
        ASSERT_NE(awaitForm(), nullptr);
        auto* bar = navigator->currentPage()->findChild<ui::AppBar*>();
        ASSERT_NE(bar, nullptr);
        EXPECT_EQ(bar->title().toLower(), QStringLiteral("new ") + kind->singular().toLower());
        navigator->popToFirst();
        QApplication::processEvents();
    }
}

TEST_F(HomeScreenTest, shortcutsActOnlyWhileTheHomePageIsInFront)
{
    struct Case {
        const char* name;
        Qt::Key key;
        int tabBefore;
        bool underPage;
        int tabAfter;
        bool chooserOpens;
    };
    // Tabs count from 0 and keys from 1, so Ctrl+3 leads to tab 2. The Ctrl+1 case starts on tab
    // 2, because from tab 0 it would pass without anything happening. The cases under a page
    // expect the tab they began on and no chooser.
    const Case cases[] = {
        {"Ctrl+2 selects Notifications", Qt::Key_2, 0, false, 1, false},
        {"Ctrl+3 selects Admin", Qt::Key_3, 0, false, 2, false},
        {"Ctrl+1 selects Collection", Qt::Key_1, 2, false, 0, false},
        {"Ctrl+N opens the chooser on Collection", Qt::Key_N, 0, false, 0, true},
        {"Ctrl+N does nothing on Notifications", Qt::Key_N, 1, false, 1, false},
        {"Ctrl+N does nothing on Admin", Qt::Key_N, 2, false, 2, false},
        {"Ctrl+2 does nothing under a page", Qt::Key_2, 0, true, 0, false},
        {"Ctrl+N does nothing under a page", Qt::Key_N, 0, true, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        home->selectTab(c.tabBefore);
        home->setFocus();
        if (c.underPage) {
            auto* page = new ui::Page;
            page->setFocusPolicy(Qt::StrongFocus);
            navigator->push(page);
            QApplication::processEvents();
            page->setFocus();
        }
        ctrl(c.key);
        EXPECT_EQ(home->selectedTab(), c.tabAfter);
        // Read straight after the key, without a wait, so the chooser has to be open by the time
        // the shortcut has been handled.
        EXPECT_EQ(openPanel() != nullptr, c.chooserOpens);
        if (auto* panel = openPanel()) {
            // A shortcut under an open chooser does nothing either.
            ctrl(Qt::Key_3);
            // The case that opens the chooser stands on tab 0; a Ctrl+3 that got through would
            // have moved it to 2.
            EXPECT_EQ(home->selectedTab(), c.tabAfter);
            QTest::keyClick(panel, Qt::Key_Escape);
            ASSERT_TRUE(QTest::qWaitFor([&] { return openPanel() == nullptr; }, 5000));
        }
        navigator->popToFirst();
        QApplication::processEvents();
        EXPECT_EQ(navigator->depth(), 1);
    }
}

TEST_F(HomeScreenTest, theTitleAndTheAddButtonFollowTheTab)
{
    const char* titles[] = {"Quelbrook", "Notifications", "Admin"};
    // One pointer serves the whole loop: off tab 0 the button is hidden, not destroyed, and it
    // keeps its tooltip.
    auto* add = find<QPushButton>(QStringLiteral("home-add"));
    for (int tab = 0; tab < 3; ++tab) {
        SCOPED_TRACE(tab);
        auto* button = find<QAbstractButton>(QStringLiteral("home-tab-") + QStringList{"collection", "notifications", "admin"}[tab]);
        button->click();
        EXPECT_EQ(home->selectedTab(), tab);
        EXPECT_EQ(find<ui::AppBar>(QString())->title(), QString::fromUtf8(titles[tab]));
        EXPECT_EQ(add->isVisible(), tab == 0);
        EXPECT_EQ(add->toolTip(), QStringLiteral("Add (Ctrl+N)"));
    }
}

TEST_F(HomeScreenTest, enterOnTheHomePageRunsAdd)
{
    home->setFocus();
    QTest::keyClick(home, Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return openPanel() != nullptr; }, 5000));
    EXPECT_EQ(openPanel()->content()->objectName(), QStringLiteral("add-chooser"));
    // The first row has the keyboard, and Enter takes it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_NE(awaitForm(), nullptr);
    EXPECT_EQ(navigator->currentPage()->findChild<ui::AppBar*>()->title().toLower(),
              QStringLiteral("new ") + models::allKinds().front()->singular().toLower());
}

TEST_F(HomeScreenTest, theChoosersFocusedRowCarriesItsMarkFromTheStart)
{
    for (const ui::Brightness brightness : {ui::Brightness::dark, ui::Brightness::light}) {
        // Applied before the chooser opens, so the rows are drawn in this theme and the mark's
        // colour below is read from the same one.
        const AppliedTheme theme(brightness);
        ctrl(Qt::Key_N);
        ASSERT_TRUE(QTest::qWaitFor([&] { return openPanel() != nullptr; }, 5000));
        auto* first = openPanel()->findChild<QPushButton*>(QStringLiteral("add-firearm"));
        auto* second = openPanel()->findChild<QPushButton*>(QStringLiteral("add-suppressor"));
        ASSERT_TRUE(first && second);
        ASSERT_TRUE(QTest::qWaitFor([&] { return first->hasFocus(); }, 2000));
        const QColor mark = ui::currentTheme().scheme.primary;
        // The mark runs along the row's edge; the row beside it has none.
        const auto edgeHasMark = [&mark](QWidget* row) {
            const QImage picture = row->grab().toImage();
            // Counts pixels along the row's top line that nearly match the mark. Equal colours
            // have a contrast ratio of 1, and 1.1 leaves room for slight blending. More than half
            // the width must match, so a few stray pixels are not taken for the mark: a row 300
            // wide needs at least 151.
            int marked = 0;
            for (int x = 0; x < picture.width(); ++x)
                marked += contrastRatio(picture.pixelColor(x, 0), mark) < 1.1;
            return marked > picture.width() / 2;
        };
        EXPECT_TRUE(edgeHasMark(first));
        EXPECT_FALSE(edgeHasMark(second));
        QTest::keyClick(first, Qt::Key_Escape);
        ASSERT_TRUE(QTest::qWaitFor([&] { return openPanel() == nullptr; }, 5000));
    }
}

TEST_F(HomeScreenTest, theBackupBannerShowsTheLastBackupOrTheCard)
{
    // The flag is reached without a banner object and outlives this screen, so a "later" chosen in
    // another test would keep the card away here.
    ui::BackupBanner::laterThisRun() = false;
    auto* banner = find<ui::BackupBanner>(QStringLiteral("backup-banner"));
    auto* line = find<QLabel>(QStringLiteral("backup-line"));
    // No backup and no items: nothing is due.
    EXPECT_FALSE(banner->showsCard());
    EXPECT_EQ(line->text(), QStringLiteral("Last backup: never"));

    save(*models::allKinds().front(), data::Record{{QStringLiteral("make"), QStringLiteral("Colt")}, {QStringLiteral("model"), QStringLiteral("1911")}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return banner->showsCard(); }, 5000));
    EXPECT_EQ(find<QLabel>(QStringLiteral("backup-message"))->text(),
              QStringLiteral("You have never saved a backup. If this computer is lost or broken, your records go with it."));
    // Putting the backup off hides the card but saves nothing, so the line goes on saying "never".
    find<QPushButton>(QStringLiteral("backup-later"))->click();
    EXPECT_FALSE(banner->showsCard());
    EXPECT_EQ(line->text(), QStringLiteral("Last backup: never"));
    // Left set, the flag would keep the card from later tests in the same process;
    // iconsAndTextsStayReadableAfterTheThemeChanges needs the card and does not clear the flag
    // itself.
    ui::BackupBanner::laterThisRun() = false;
}

} // namespace

namespace {

TEST_F(HomeScreenTest, theSettingsAndBackupPlacesOpenTheirPages)
{
    ui::BackupBanner::laterThisRun() = false;
    struct Case {
        const char* name;
        std::function<void()> act;
        const char* opens;
    };
    // The actions run inside the loop, not when the table is built, so their widgets are looked up
    // after the previous case's page has been popped.
    const Case cases[] = {
        {"Ctrl+,", [&] { home->setFocus(); ctrl(Qt::Key_Comma); }, "ui::SettingsScreen"},
        {"the settings button", [&] { find<QAbstractButton>(QStringLiteral("home-settings"))->click(); }, "ui::SettingsScreen"},
        {"the backup row", [&] {
             QWidget* row = find<QWidget>(QStringLiteral("backup-row"));
             row->setFocus();
             QTest::keyClick(row, Qt::Key_Return);
         }, "ui::BackupScreen"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.act();
        ASSERT_TRUE(QTest::qWaitFor([&] { return navigator->depth() == 2; }, 5000));
        // The class name tells the pages apart without including their headers. It carries the
        // namespace, and it is the page's own only if the class declares Q_OBJECT; otherwise the
        // base class's name is reported.
        EXPECT_STREQ(navigator->currentPage()->metaObject()->className(), c.opens);
        navigator->popToFirst();
        QApplication::processEvents();
    }
    // With an item and no backup the card's "Back up now" opens the same page.
    save(*models::allKinds().front(), data::Record{{QStringLiteral("make"), QStringLiteral("Colt")}, {QStringLiteral("model"), QStringLiteral("1911")}});
    auto* banner = find<ui::BackupBanner>(QStringLiteral("backup-banner"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return banner->showsCard(); }, 5000));
    find<QPushButton>(QStringLiteral("backup-now"))->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigator->depth() == 2; }, 5000));
    EXPECT_STREQ(navigator->currentPage()->metaObject()->className(), "ui::BackupScreen");
    navigator->popToFirst();
}

} // namespace

namespace {

// The colour of an icon's glyph: its most opaque pixel.
QColor glyphColour(const QIcon& icon)
{
    const QImage picture = icon.pixmap(32).toImage();
    // Smoothed edges leave partly transparent pixels, so the most opaque one is nearest to the
    // glyph's true colour. Only a greater alpha replaces the pick, so the first of equals stays,
    // and an icon with nothing drawn gives transparent.
    QColor strongest = Qt::transparent;
    for (int y = 0; y < picture.height(); ++y)
        for (int x = 0; x < picture.width(); ++x)
            if (picture.pixelColor(x, y).alpha() > strongest.alpha())
                strongest = picture.pixelColor(x, y);
    return strongest;
}

// Switching the theme while the home screen stands (as Settings does) leaves every icon and text
// of it readable in the new theme: 4.5:1 against what is behind it.
TEST_F(HomeScreenTest, iconsAndTextsStayReadableAfterTheThemeChanges)
{
    // One lot serves twice: it gives the tile its "500 rounds" line, and as an item without a
    // backup it brings up the backup card.
    data::Record lot{{QStringLiteral("caliber"), QStringLiteral(".22 LR")}, {QStringLiteral("brand"), QStringLiteral("CCI")}};
    lot.set(QStringLiteral("quantity"), qint64(500));
    save(models::ammoKind(), lot);
    ASSERT_TRUE(QTest::qWaitFor([&] { return find<QLabel>(QStringLiteral("home-count-ammo"))->text() == "1"; }, 5000));
    for (const auto& [from, to] : {std::pair(ui::Brightness::dark, ui::Brightness::light),
                                  std::pair(ui::Brightness::light, ui::Brightness::dark)}) {
        SCOPED_TRACE(to == ui::Brightness::light ? "to light" : "to dark");
        // The screen settles in the first theme, with its events run, so that applying the second
        // is a real switch on a standing screen. Both objects last until the end of the round and
        // are destroyed in reverse order.
        const AppliedTheme before(from);
        QApplication::processEvents();
        const AppliedTheme after(to);
        QApplication::processEvents();
        const ui::ColorScheme& scheme = ui::currentTheme().scheme;
        const ui::Theme& theme = ui::currentTheme();

        // The glyphs are measured against the surface they stand on: the page background for
        // settings, the container colour for the tabs, the primary fill for Add.
        const auto* settings = find<QToolButton>(QStringLiteral("home-settings"));
        EXPECT_GE(contrastRatio(glyphColour(settings->icon()), theme.pageBackground), 4.5) << "settings";
        for (const char* tab : {"home-tab-collection", "home-tab-notifications", "home-tab-admin"})
            EXPECT_GE(contrastRatio(glyphColour(find<QToolButton>(QString::fromLatin1(tab))->icon()), scheme.surfaceContainer), 4.5)
                << tab;
        EXPECT_GE(contrastRatio(glyphColour(find<QPushButton>(QStringLiteral("home-add"))->icon()), scheme.primary), 4.5)
            << "Add";

        auto* card = find<QWidget>(QStringLiteral("backup-card"));
        ASSERT_TRUE(card->isVisible()) << "no backup yet";
        const QImage cardPicture = card->grab().toImage();
        // Halfway down the left side the spot is clear of the card's corners. rgb() leaves alpha
        // out of the comparison.
        EXPECT_EQ(cardPicture.pixelColor(8, card->height() / 2).rgb(), scheme.tertiaryContainer.rgb()) << "backup card";

        auto* tile = find<QWidget>(QStringLiteral("home-cell-ammo"));
        auto* rounds = find<QLabel>(QStringLiteral("home-ammo-line-ammo"));
        ASSERT_EQ(rounds->text(), QStringLiteral("500 rounds"));
        const QImage picture = tile->grab().toImage();
        // A spot 8 to the left of the text, level with its middle, stands for the background
        // behind it. The label's position is relative to its parent and the picture's to the tile,
        // so the two must share an origin for the spot to be right.
        const QPoint tileSpot(rounds->x() - 8, rounds->geometry().center().y());
        EXPECT_EQ(picture.pixelColor(tileSpot).rgb(), scheme.surfaceContainerHigh.rgb());
        EXPECT_GE(strongestContrast(picture, rounds->geometry(), tileSpot), 4.5) << "rounds line";
    }
}

} // namespace
