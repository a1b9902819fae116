/*
 * Checks the embedded fonts, the colours and text styles of the dark and light themes, and how a
 * system preference becomes a brightness. Tests that only compare colours build a theme and read
 * its values; those that look at styled widgets first apply one to the application, because
 * widgets take their look from there. Contrast is measured both between colours of the scheme and
 * on a grabbed picture of real controls.
 */
#include "app/ui/kit/theme.h"

#include "app/ui/kit/fonts.h"
#include "app/ui/licenses.h"
#include "app/ui/shell/system_color_scheme.h"

#include "support/applied_theme.h"

#include <QApplication>
#include <QCheckBox>
#include <QRadioButton>
#include <QFile>
#include <QFontDatabase>
#include <QFontInfo>
#include <QLabel>
#include <QStyle>
#include <gtest/gtest.h>

#include <functional>

namespace {

TEST(ThemeTest, fontAssets_areEmbeddedUnderTheirNames)
{
    for (const char* name : {"OxDisplay-Medium.ttf", "OxDisplay-SemiBold.ttf", "OFL-PlayfairDisplay.txt",
                             "OxSans-Regular.ttf", "OxSans-Bold.ttf", "LICENSE-LiberationSans.txt",
                             "MaterialIcons-Regular.ttf"}) {
        // The ":/" prefix reads from the resources built into the program, so a font installed on
        // the machine cannot make this pass.
        QFile asset(QStringLiteral(":/assets/fonts/") + QLatin1String(name));
        EXPECT_TRUE(asset.exists()) << name;
        // The size check catches a file that was embedded empty or cut down to a few bytes.
        EXPECT_GT(asset.size(), 1000) << name;
    }
    QFile licence(QStringLiteral(":/assets/fonts/OFL-PlayfairDisplay.txt"));
    ASSERT_TRUE(licence.open(QIODevice::ReadOnly));
    EXPECT_TRUE(licence.readAll().contains("SIL Open Font License"));
}

TEST(ThemeTest, displayFamily_resolvesToPlayfairDisplay)
{
    // The fonts must be registered first, or the lookup below would quietly fall back to another
    // family.
    ASSERT_TRUE(ui::registerAppFonts());
    QFont display(ui::displayFamily);
    display.setWeight(QFont::DemiBold);
    // QFontInfo tells which font was really matched, while QFont::family() would only repeat the
    // name that was asked for.
    EXPECT_EQ(QFontInfo(display).family(), QStringLiteral("Playfair Display"));
}

TEST(ThemeTest, bothForms_defineEveryRoleAndDiffer)
{
    const ui::Theme dark = ui::buildTheme(ui::Brightness::dark);
    const ui::Theme light = ui::buildTheme(ui::Brightness::light);
    // Light text on a dark page here, and the reverse on the next line; swapped forms would fail
    // both.
    EXPECT_LT(dark.pageBackground.lightness(), dark.scheme.onSurface.lightness());
    EXPECT_GT(light.pageBackground.lightness(), light.scheme.onSurface.lightness());
    // The page takes its colour from a different role in each form: the lowest container when
    // dark, the plain surface when light. Code that needs the page colour should therefore read
    // pageBackground rather than one fixed role.
    EXPECT_EQ(dark.pageBackground, dark.scheme.surfaceContainerLowest) << "the darkest surface";
    EXPECT_EQ(light.pageBackground, light.scheme.surface);
    EXPECT_EQ(dark.palette.color(QPalette::Window), dark.pageBackground);
    EXPECT_NE(dark.styleSheet, light.styleSheet);
}

TEST(ThemeTest, headingsUseTheDisplayFamily_bodyTextDoesNot)
{
    ui::applyTheme(ui::buildTheme(ui::Brightness::dark));
    QLabel heading(QStringLiteral("Before you start"));
    QLabel body(QStringLiteral("Quelbrook is a quick-reference tool"));
    ui::setTextStyle(&heading, ui::TextStyle::headlineSmall);
    ui::setTextStyle(&body, ui::TextStyle::bodyMedium);
    // Style sheet fonts reach a widget when it is polished, which normally waits until it is first
    // shown. These labels are never shown, so without this call they would still report the
    // default font.
    heading.ensurePolished();
    body.ensurePolished();
    EXPECT_EQ(QFontInfo(heading.font()).family(), QStringLiteral("Playfair Display"));
    EXPECT_NE(QFontInfo(body.font()).family(), QStringLiteral("Playfair Display"));
    // pixelSize() is -1 for a font sized in points, so this also fixes the unit.
    EXPECT_EQ(heading.font().pixelSize(), 24);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), ui::buildTheme(ui::Brightness::dark).pageBackground);
}

TEST(ThemeTest, checkBoxesAndRadioButtonsStandOutFromThePageOnOrOffInBothForms)
{
    // Two forms, two kinds of control, on and off: eight pictures in all, each from a new page and
    // a new control.
    const std::function<QAbstractButton*(QWidget*)> makers[] = {
        [](QWidget* page) -> QAbstractButton* { return new QCheckBox(page); },
        [](QWidget* page) -> QAbstractButton* { return new QRadioButton(page); },
    };
    for (const ui::Brightness brightness : {ui::Brightness::dark, ui::Brightness::light}) {
        SCOPED_TRACE(int(brightness));
        const AppliedTheme theme(brightness);
        for (const auto& make : makers) {
            for (const bool on : {false, true}) {
                QWidget page;
                // Paints the page in its palette's window colour, so that the control is compared
                // with a definite background.
                page.setAutoFillBackground(true);
                page.resize(240, 40);
                QAbstractButton* box = make(&page);
                box->setChecked(on);
                box->move(10, 10);
                page.show();
                // Lets the events that follow show() run, so the control is styled and laid out
                // before it is grabbed.
                QCoreApplication::processEvents();
                const QImage picture = page.grab().toImage();
                // The edge of a control wants a contrast of 3 with what is around it.
                EXPECT_GE(strongestContrast(picture, box->geometry(), QPoint(230, 2)), 3.0)
                    << box->metaObject()->className() << (on ? " on" : " off");
            }
        }
    }
}

TEST(SystemColorSchemeTest, portalValueWinsOverThePalette)
{
    EXPECT_EQ(ui::SystemColorScheme::fromPortalValue(1), ui::Brightness::dark);
    EXPECT_EQ(ui::SystemColorScheme::fromPortalValue(2), ui::Brightness::light);
    // The portal's 0 means no preference, which must stay distinct from light so that the caller
    // can turn to another source.
    EXPECT_EQ(ui::SystemColorScheme::fromPortalValue(0), std::nullopt);
    // Built from a palette, the scheme must report the brightness of the theme that the palette
    // came from.
    const ui::SystemColorScheme fromLight(ui::buildTheme(ui::Brightness::light).palette, nullptr);
    const ui::SystemColorScheme fromDark(ui::buildTheme(ui::Brightness::dark).palette, nullptr);
    EXPECT_EQ(fromLight.brightness(), ui::Brightness::light);
    EXPECT_EQ(fromDark.brightness(), ui::Brightness::dark);
}

} // namespace

namespace {

// Every pair of colours the screens draw text or icons in, on what they draw them on, reads at
// 4.5:1 or better in both forms.
TEST(ThemeTest, everyTextAndIconColourPairReadsInBothForms)
{
    using S = ui::ColorScheme;
    // Pointers to members let one table serve both forms: a row names two roles, and the colours
    // are read from whichever scheme is being checked.
    struct Pair {
        const char* name;
        QColor S::*foreground;
        QColor S::*background; // null: the page
    };
    // A pair is checked only if it has a row here, so a screen that draws a role on a new
    // background needs a row of its own.
    const Pair pairs[] = {
        {"text on the page", &S::onSurface, nullptr},
        {"text on cards", &S::onSurface, &S::surfaceContainerLow},
        {"text on the rail and bars", &S::onSurface, &S::surfaceContainer},
        {"text on tiles and dialogs", &S::onSurface, &S::surfaceContainerHigh},
        {"text on hovered tiles", &S::onSurface, &S::surfaceContainerHighest},
        {"muted text on the page", &S::onSurfaceVariant, nullptr},
        {"muted text on cards", &S::onSurfaceVariant, &S::surfaceContainerLow},
        {"rail icons and labels", &S::onSurfaceVariant, &S::surfaceContainer},
        {"rounds line on tiles", &S::onSurfaceVariant, &S::surfaceContainerHigh},
        {"muted text on hovered tiles", &S::onSurfaceVariant, &S::surfaceContainerHighest},
        {"accent on the page", &S::primary, nullptr},
        {"accent on cards", &S::primary, &S::surfaceContainerLow},
        {"accent on dialogs", &S::primary, &S::surfaceContainerHigh},
        {"filled buttons", &S::onPrimary, &S::primary},
        {"tile avatars", &S::onPrimaryContainer, &S::primaryContainer},
        {"chosen chips and notices", &S::onSecondaryContainer, &S::secondaryContainer},
        {"the backup card", &S::onTertiaryContainer, &S::tertiaryContainer},
        {"text on the backup card", &S::onSurface, &S::tertiaryContainer},
        {"accent on the backup card", &S::primary, &S::tertiaryContainer},
        {"the NFA card", &S::onErrorContainer, &S::errorContainer},
        {"errors on the page", &S::error, nullptr},
        {"low stock on tiles", &S::error, &S::surfaceContainerHigh},
        {"error buttons", &S::onError, &S::error},
        {"snack messages", &S::onInverseSurface, &S::inverseSurface},
        {"snack actions", &S::inversePrimary, &S::inverseSurface},
    };
    for (const ui::Brightness brightness : {ui::Brightness::dark, ui::Brightness::light}) {
        const ui::Theme theme = ui::buildTheme(brightness);
        for (const Pair& pair : pairs) {
            // The page cannot be given as a role in the table, since it is surfaceContainerLowest
            // in the dark form and surface in the light one; null picks the theme's own page
            // colour instead.
            const QColor background = pair.background ? theme.scheme.*pair.background : theme.pageBackground;
            EXPECT_GE(contrastRatio(theme.scheme.*pair.foreground, background), 4.5)
                << pair.name << (brightness == ui::Brightness::dark ? " (dark)" : " (light)");
        }
    }
}

} // namespace
