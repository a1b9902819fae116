/*
 * Checks the look of the program from its resources up to painted pixels: fonts are found and
 * resolved, both brightness forms are built and compared, and a theme is then applied to real
 * widgets. Building a theme only yields values to compare, while applying one changes the palette
 * of the whole application, so widgets made afterwards depend on which theme was applied last. The
 * closing test goes the other way and derives a brightness from a desktop setting or a palette.
 */
#include "app/ui/theme.h"

#include "app/ui/fonts.h"
#include "app/ui/licenses.h"
#include "app/ui/system_color_scheme.h"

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
        QFile asset(QStringLiteral(":/assets/fonts/") + QLatin1String(name));
        EXPECT_TRUE(asset.exists()) << name;
        // The size bound catches an empty or stub resource, which would still pass the existence
        // check.
        EXPECT_GT(asset.size(), 1000) << name;
    }
    QFile licence(QStringLiteral(":/assets/fonts/OFL-PlayfairDisplay.txt"));
    ASSERT_TRUE(licence.open(QIODevice::ReadOnly));
    EXPECT_TRUE(licence.readAll().contains("SIL Open Font License"));
}

TEST(ThemeTest, displayFamily_resolvesToPlayfairDisplay)
{
    ASSERT_TRUE(ui::registerAppFonts());
    QFont display(ui::displayFamily);
    display.setWeight(QFont::DemiBold);
    // QFontInfo reports the family actually matched. QFont::family() would just echo the requested
    // name, even when a fallback font was in use.
    EXPECT_EQ(QFontInfo(display).family(), QStringLiteral("Playfair Display"));
}

TEST(ThemeTest, bothForms_defineEveryRoleAndDiffer)
{
    const ui::Theme dark = ui::buildTheme(ui::Brightness::dark);
    const ui::Theme light = ui::buildTheme(ui::Brightness::light);
    // Text must be lighter than the page in the dark form and darker in the light one, so swapped
    // colours fail here.
    EXPECT_LT(dark.pageBackground.lightness(), dark.scheme.onSurface.lightness());
    EXPECT_GT(light.pageBackground.lightness(), light.scheme.onSurface.lightness());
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
    // A style sheet's font reaches a widget when it is polished, normally at its first show. These
    // labels are never shown, so they are polished by hand before their fonts are read.
    heading.ensurePolished();
    body.ensurePolished();
    EXPECT_EQ(QFontInfo(heading.font()).family(), QStringLiteral("Playfair Display"));
    EXPECT_NE(QFontInfo(body.font()).family(), QStringLiteral("Playfair Display"));
    EXPECT_EQ(heading.font().pixelSize(), 24);
    EXPECT_EQ(QApplication::palette().color(QPalette::Window), ui::buildTheme(ui::Brightness::dark).pageBackground);
}

TEST(ThemeTest, checkBoxesAndRadioButtonsStandOutFromThePageOnOrOffInBothForms)
{
    // Both makers return the common base class, so one loop body serves both controls. The page is
    // the parent and deletes the button when it goes out of scope.
    const std::function<QAbstractButton*(QWidget*)> makers[] = {
        [](QWidget* page) -> QAbstractButton* { return new QCheckBox(page); },
        [](QWidget* page) -> QAbstractButton* { return new QRadioButton(page); },
    };
    for (const ui::Brightness brightness : {ui::Brightness::dark, ui::Brightness::light}) {
        SCOPED_TRACE(int(brightness));
        // Held for one pass of the outer loop, so two controls in two states give four pictures
        // under each form.
        const AppliedTheme theme(brightness);
        for (const auto& make : makers) {
            for (const bool on : {false, true}) {
                QWidget page;
                page.setAutoFillBackground(true);
                page.resize(240, 40);
                QAbstractButton* box = make(&page);
                box->setChecked(on);
                // At (10, 10) the button stays clear of the point (230, 2) passed below, near the
                // page's top right corner.
                box->move(10, 10);
                page.show();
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
    EXPECT_EQ(ui::SystemColorScheme::fromPortalValue(0), std::nullopt);
    // Two opposite palettes rule out a fixed answer: a constant brightness would fail one of the
    // two expectations.
    const ui::SystemColorScheme fromLight(ui::buildTheme(ui::Brightness::light).palette, nullptr);
    const ui::SystemColorScheme fromDark(ui::buildTheme(ui::Brightness::dark).palette, nullptr);
    EXPECT_EQ(fromLight.brightness(), ui::Brightness::light);
    EXPECT_EQ(fromDark.brightness(), ui::Brightness::dark);
}

} // namespace
