/*
 * Builds an app bar once per theme and checks its back button against a button added beside it:
 * the same button and icon size, a real icon instead of a Qt arrow type, enough contrast to read,
 * and one request for one click.
 */
#include "app/ui/widgets/app_bar.h"

#include "app/ui/kit/icons.h"
#include "support/applied_theme.h"

#include <QIcon>
#include <QSignalSpy>
#include <QTest>
#include <QToolButton>
#include <gtest/gtest.h>

namespace {

TEST(AppBar, theWayBackIsAnArrowAsLargeAsTheBarsOtherButtonsAndReadableInBothThemes)
{
    for (const ui::Brightness brightness : {ui::Brightness::dark, ui::Brightness::light}) {
        SCOPED_TRACE(brightness == ui::Brightness::dark ? "dark" : "light");
        // The theme has to be applied before the bar is built, because the share icon below takes
        // its colour from the current theme.
        const AppliedTheme theme(brightness);
        ui::AppBar bar(QStringLiteral("Add rounds"));
        QToolButton* action = bar.addAction(ui::makeIcon(ui::Icon::share, ui::currentTheme().scheme.onSurface),
                                            QStringLiteral("Share"), QStringLiteral("share"));
        bar.resize(800, 64);
        bar.show();
        QToolButton* back = bar.backButton();
        EXPECT_EQ(back->arrowType(), Qt::NoArrow);
        EXPECT_FALSE(back->icon().isNull());
        EXPECT_EQ(back->size(), action->size());
        EXPECT_EQ(back->iconSize(), action->iconSize());

        // The arrow stands out from the bar behind it.
        const QImage picture = back->grab().toImage();
        // Two pixels are cut from each side, so the point at (1, 1) lies outside the searched
        // area.
        const QRect inside = picture.rect().adjusted(2, 2, -2, -2);
        EXPECT_GE(strongestContrast(picture, inside, QPoint(1, 1)), 4.5);

        QSignalSpy requests(&bar, &ui::AppBar::backRequested);
        back->click();
        EXPECT_EQ(requests.size(), 1);
    }
}

} // namespace
