/*
 * Checks that the counts on a home tile and on the ammo control are drawn with figures as tall as
 * capitals, although headings use a face whose figures are not. The height of a 0 is compared with
 * that of an H, first on a heading and then on both counts.
 */
#include "app/models/home_layout.h"
#include "app/ui/widgets/ammo/ammo_count_control.h"
#include "app/ui/kit/fonts.h"
#include "app/ui/screens/home/section_tile.h"
#include "support/applied_theme.h"

#include <QFontInfo>
#include <QFontMetricsF>
#include <QLabel>
#include <QPushButton>
#include <gtest/gtest.h>

namespace {

// Lining figures stand as tall as capitals; the display face's old-style 0 is as tall as an o.
double zeroToCapital(const QFont& font)
{
    const QFontMetricsF metrics(font);
    // The tight rectangle covers only the drawn shape; the line height would be the same for both
    // characters. A 0 of 17 beside an H of 24 gives 0.71, and equal heights give 1.
    return metrics.tightBoundingRect(QStringLiteral("0")).height() / metrics.tightBoundingRect(QStringLiteral("H")).height();
}

TEST(LiningFigures, theDisplayFaceHasOldStyleFiguresAndTheCountsDoNot)
{
    const AppliedTheme theme(ui::Brightness::dark);
    QLabel heading(QStringLiteral("Firearms"));
    ui::setTextStyle(&heading, ui::TextStyle::headlineSmall);
    heading.ensurePolished();
    // The check itself tells the two apart.
    ASSERT_LT(zeroToCapital(heading.font()), 0.85) << QFontInfo(heading.font()).family().toStdString();

    models::HomeSection section;
    section.id = QStringLiteral("firearm");
    section.kindId = QStringLiteral("firearm");
    section.width = 4;
    ui::SectionTile tile(section, QString());
    const data::RecordList rows{data::Record{{"id", "a"}}};
    tile.setRows(&rows);
    auto* tileCount = tile.findChild<QLabel*>(QStringLiteral("home-count-firearm"));
    ASSERT_NE(tileCount, nullptr);
    ui::AmmoCountControl lotCount(data::Record{{"id", "lot"}, {"quantity", 1000}}, true, false);

    for (QWidget* count : std::initializer_list<QWidget*>{tileCount, lotCount.countButton()}) {
        SCOPED_TRACE(count->objectName().toStdString());
        // Neither count has been shown, so its styled font has to be brought in by hand.
        count->ensurePolished();
        EXPECT_GT(zeroToCapital(count->font()), 0.95) << QFontInfo(count->font()).family().toStdString();
        // Still the headline's size.
        EXPECT_GE(count->font().pixelSize(), 24);
    }
}

} // namespace
