/*
 * Checks two input guards by feeding real Qt widgets scrolls, presses and releases. The scroll
 * guard takes its time from a lambda that reads a local variable, so the test moves time by
 * assigning to it and waits for nothing. The tap-away listener is given a content widget and a
 * callback; the fixture counts the callbacks beside the button's own clicks, which shows whether a
 * tap was both noticed and delivered.
 */
#include "app/ui/widgets/scroll_tap_guard.h"
#include "app/ui/widgets/tap_away_listener.h"

#include <QApplication>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <memory>

namespace {

TEST(ScrollTapGuard, blocksStrictlyLessThan300MillisecondsAfterTheLastScroll)
{
    QDateTime now = QDateTime::fromMSecsSinceEpoch(1'700'000'000'000);
    QScrollArea area;
    auto* content = new QWidget;
    // Taller than the 200 pixel area, so the scroll bar has a range; with none, setValue(100)
    // would be clamped to 0 and nothing would scroll.
    content->setMinimumHeight(2000);
    area.setWidget(content);
    area.resize(200, 200);
    ui::ScrollTapGuard guard([&] { return now; });
    guard.watch(&area);
    EXPECT_FALSE(guard.blocked());
    area.verticalScrollBar()->setValue(100);
    struct Case {
        int after;
        bool blocked;
    } cases[] = {{0, true}, {299, true}, {300, false}, {1000, false}};
    const QDateTime scrolled = now;
    for (const Case& c : cases) {
        now = scrolled.addMSecs(c.after);
        EXPECT_EQ(guard.blocked(), c.blocked) << c.after;
    }
    // The clock now stands 1000 ms after the scroll, where the guard had let go, so only the
    // release itself can make it block again.
    emit area.verticalScrollBar()->sliderReleased();
    EXPECT_TRUE(guard.blocked());
}

// A page's content with a button in it, and a listener that counts tap-aways.
class TapAwayListenerTest : public ::testing::Test {
protected:
    std::unique_ptr<QWidget> content = std::make_unique<QWidget>();
    QPushButton* button = new QPushButton(QStringLiteral("Row"));
    QWidget* outside = new QWidget;
    std::unique_ptr<QWidget> other = std::make_unique<QWidget>();
    int tapAways = 0;
    int clicks = 0;
    // Declared after the content it watches, so it is built later and destroyed first.
    ui::TapAwayListener listener{content.get(), [this] { ++tapAways; }};

    void SetUp() override
    {
        auto* column = new QVBoxLayout(content.get());
        column->addWidget(button);
        content->resize(400, 300);
        content->show();
        other->resize(100, 100);
        other->show();
        QObject::connect(button, &QPushButton::clicked, [this] { ++clicks; });
    }
    void drag(QWidget* widget, QPoint from, QPoint to)
    {
        QTest::mousePress(widget, Qt::LeftButton, {}, from);
        QTest::mouseRelease(widget, Qt::LeftButton, {}, to);
        QCoreApplication::processEvents();
    }
};

// The distance is the straight line from press to release: 12,12 is about 16.97 and counts, 13,13
// is about 18.38 and does not, and exactly 18 is already too far.
TEST_F(TapAwayListenerTest, aTapShorterThan18PixelsClosesAndStillReachesTheControl)
{
    listener.setEnabled(true);
    struct Case {
        int dx, dy;
        int tapAways;
    } cases[] = {{0, 0, 1}, {17, 0, 1}, {12, 12, 1}, {18, 0, 0}, {13, 13, 0}, {0, 40, 0}};
    for (const Case& c : cases) {
        tapAways = 0;
        drag(content.get(), QPoint(50, 200), QPoint(50 + c.dx, 200 + c.dy));
        EXPECT_EQ(tapAways, c.tapAways) << c.dx << "," << c.dy;
    }
    tapAways = 0;
    drag(button, QPoint(5, 5), QPoint(6, 6));
    EXPECT_EQ(tapAways, 1);
    EXPECT_EQ(clicks, 1);
}

TEST_F(TapAwayListenerTest, doesNothingWhileDisabledOrOutsideTheContent)
{
    drag(content.get(), QPoint(50, 200), QPoint(50, 200));
    EXPECT_EQ(tapAways, 0);
    listener.setEnabled(true);
    drag(other.get(), QPoint(5, 5), QPoint(5, 5));
    EXPECT_EQ(tapAways, 0);
    // A press made while disabled is not a tap once the listener is enabled.
    listener.setEnabled(false);
    QTest::mousePress(content.get(), Qt::LeftButton, {}, QPoint(50, 200));
    listener.setEnabled(true);
    QTest::mouseRelease(content.get(), Qt::LeftButton, {}, QPoint(50, 200));
    QCoreApplication::processEvents();
    EXPECT_EQ(tapAways, 0);
}

} // namespace
