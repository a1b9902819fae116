/*
 * Sends mouse events to RowPresses and reads what became of each gesture from the words its
 * handlers add to seen. Events of rows pass through the filter to take(), which may keep them from
 * the widget; events of free are shown to hear() and go on to the widget. No filter is installed
 * on other, which stands for the place a pointer goes when it leaves. The scheduler's time moves
 * only through hold(), so the holds need no real waiting. One RowPresses serves a whole test, so
 * each gesture must leave no press behind.
 */
#include "app/ui/widgets/row_presses.h"

#include "app/app_state.h"
#include "support/manual_scheduler.h"
#include "support/memory_key_value_store.h"

#include <QMouseEvent>
#include <QTest>
#include <QWidget>
#include <gtest/gtest.h>

#include <functional>

namespace {

using namespace std::chrono_literals;
using ui::RowPresses;

// Rows 20 pixels high on a widget 300 wide: rows 0 to 3 above y = 80, free space below them;
// beside it a widget whose presses are only heard, and one that takes whatever it is given.
class RowPressesTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The presses are given handlers but no scheduler; the state provided on the window
        // carries the one that hold() advances.
        AppState::provide(&window, &state);
        // rowAt tells the rows from the free space by this name; without it every press would be
        // off the rows.
        rows.setObjectName("rows");
        window.resize(700, 100);
        rows.setGeometry(0, 0, 300, 100);
        free.setGeometry(300, 0, 200, 100);
        other.setGeometry(500, 0, 200, 100);
        rows.installEventFilter(&filter);
        free.installEventFilter(&filter);
        window.show();
    }

    // The handlers tell what became of the presses: "tap 1", "tap 1 ctrl", "tap none", "hold 1".
    static QString rowName(const RowPresses::Row& row)
    {
        // An invalid row stands for a place that is on no row.
        return row.isValid() ? row.toString() : QStringLiteral("none");
    }
    RowPresses presses{{
        .rowAt = [](QWidget* on, QPoint at) {
            // Whole division gives the row: y = 30 is row 1, 38 is still row 1, 42 is row 2, and
            // 90 is below the rows. The x is not looked at.
            return on->objectName() == "rows" && at.y() < 80 ? QVariant(at.y() / 20) : QVariant();
        },
        .mayHold = [this](const RowPresses::Row&) { return holdAllowed; },
        .held = [this](const RowPresses::Row& row) { seen << "hold " + rowName(row); },
        .tapped =
            [this](const RowPresses::Row& row, Qt::KeyboardModifiers modifiers) {
                seen << "tap " + rowName(row) + (modifiers & Qt::ControlModifier ? " ctrl" : "");
            },
    }};
    // Passes the rows' events to take() and the free space's to hear().
    struct Filter : QObject {
        RowPressesTest* test;
        explicit Filter(RowPressesTest* t) : test(t) {}
        bool eventFilter(QObject* watched, QEvent* event) override
        {
            if (watched == &test->free) {
                test->presses.hear(&test->free, event);
                // A heard event is never kept from its widget, whatever hear() makes of it.
                return false;
            }
            // True from take() stops the event here, so the rows' widget does not get it.
            return test->presses.take(&test->rows, event);
        }
    } filter{this};

    void hold(std::chrono::milliseconds time)
    {
        // Time goes first, then the event loop, so that anything the due timers have queued is
        // done before the test looks at seen.
        scheduler->advance(time);
        QCoreApplication::processEvents();
    }

    // Declared before the state, whose initializer takes both the scheduler and its clock.
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    AppState state{AppState::Options{std::make_shared<MemoryKeyValueStore>(), scheduler->clock(), scheduler, 1000}};
    // Declared before its child widgets, so that they are destroyed first and leave it; otherwise
    // the window would delete children that are members, not heap objects.
    QWidget window;
    QWidget rows{&window};
    QWidget free{&window};
    QWidget other{&window};
    bool holdAllowed = true;
    QStringList seen;
};

TEST_F(RowPressesTest, eachGestureBecomesATapAHoldOrNothing)
{
    const QPoint onOne(10, 30);
    struct Case {
        const char* gesture;
        std::function<void()> act;
        QStringList seen;
    } cases[] = {
        {"a click taps the row pressed", [&] { QTest::mouseClick(&rows, Qt::LeftButton, {}, onOne); }, {"tap 1"}},
        {"Ctrl+click taps with Ctrl", [&] { QTest::mouseClick(&rows, Qt::LeftButton, Qt::ControlModifier, onOne); },
         {"tap 1 ctrl"}},
        {"a click off the rows taps the widget", [&] { QTest::mouseClick(&rows, Qt::LeftButton, {}, {10, 90}); },
         {"tap none"}},
        {"a double click is one tap",
         [&] {
             QTest::mouseClick(&rows, Qt::LeftButton, {}, onOne);
             // The first click has already tapped; the second press, which comes as a double
             // click, and its release must add nothing.
             QTest::mouseDClick(&rows, Qt::LeftButton, {}, onOne);
             QTest::mouseRelease(&rows, Qt::LeftButton, {}, onOne);
         },
         {"tap 1"}},
        {"a hold ends in a hold, and its release does nothing more",
         [&] {
             QTest::mousePress(&rows, Qt::LeftButton, {}, onOne);
             // One millisecond short of holdTime nothing may happen, and the next one completes
             // the hold. The marker put into seen between them proves the order.
             hold(RowPresses::holdTime - 1ms);
             seen << "(not yet)";
             hold(1ms);
             QTest::mouseRelease(&rows, Qt::LeftButton, {}, onOne);
         },
         {"(not yet)", "hold 1"}},
        {"a press held where no hold may start is a tap",
         [&] {
             // Read by mayHold; with no hold to end the press, even twice holdTime leaves it to
             // become a tap on release.
             holdAllowed = false;
             QTest::mousePress(&rows, Qt::LeftButton, {}, onOne);
             hold(2 * RowPresses::holdTime);
             QTest::mouseRelease(&rows, Qt::LeftButton, {}, onOne);
         },
         {"tap 1"}},
        {"a press that went tapSlop away is nothing, even back on its row",
         [&] {
             QTest::mousePress(&rows, Qt::LeftButton, {}, onOne);
             // Exactly tapSlop is already too far, while tapSlop - 1 in the next case is not.
             // Coming back does not revive the press, either as a hold or as a tap.
             QTest::mouseMove(&rows, onOne + QPoint(RowPresses::tapSlop, 0));
             QTest::mouseMove(&rows, onOne);
             hold(2 * RowPresses::holdTime);
             QTest::mouseRelease(&rows, Qt::LeftButton, {}, onOne);
         },
         {}},
        {"a press that stayed within tapSlop taps",
         [&] {
             QTest::mousePress(&rows, Qt::LeftButton, {}, onOne);
             QTest::mouseMove(&rows, onOne + QPoint(RowPresses::tapSlop - 1, 0));
             QTest::mouseRelease(&rows, Qt::LeftButton, {}, onOne + QPoint(RowPresses::tapSlop - 1, 0));
         },
         {"tap 1"}},
        {"a release on another row is nothing",
         [&] {
             // Only four pixels apart, but 38 / 20 is row 1 and 42 / 20 is row 2.
             QTest::mousePress(&rows, Qt::LeftButton, {}, {10, 38});
             QTest::mouseRelease(&rows, Qt::LeftButton, {}, {10, 42});
         },
         {}},
        {"a release outside the widget is nothing",
         [&] {
             // The widget is 300 wide, so x = 302 is outside it. rowAt would still answer row 1
             // for that point, so the row alone cannot rule this release out.
             QTest::mousePress(&rows, Qt::LeftButton, {}, {296, 30});
             QTest::mouseRelease(&rows, Qt::LeftButton, {}, {302, 30});
         },
         {}},
        {"a press dropped is neither tap nor hold",
         [&] {
             QTest::mousePress(&rows, Qt::LeftButton, {}, onOne);
             // After the drop neither the time that passes nor the release may find a press to act
             // on.
             presses.drop();
             hold(2 * RowPresses::holdTime);
             QTest::mouseRelease(&rows, Qt::LeftButton, {}, onOne);
         },
         {}},
        {"the right button is not taken", [&] { QTest::mouseClick(&rows, Qt::RightButton, {}, onOne); }, {}},
        {"a heard press held is a hold, off every row",
         [&] {
             // rowAt gives no row on the free space, so the hold is reported with an invalid row.
             QTest::mousePress(&free, Qt::LeftButton, {}, {10, 10});
             hold(RowPresses::holdTime);
             QTest::mouseRelease(&free, Qt::LeftButton, {}, {10, 10});
         },
         {"hold none"}},
        {"a heard press ends with its release wherever it goes, and taps nothing",
         [&] {
             QTest::mousePress(&free, Qt::LeftButton, {}, {10, 10});
             // The release reaches another widget than the press did, and must still end it:
             // otherwise the time that follows would bring a hold.
             QTest::mouseRelease(&other, Qt::LeftButton, {}, {10, 10});
             hold(2 * RowPresses::holdTime);
         },
         {}},
        {"a heard press ends when the pointer goes away",
         [&] {
             QTest::mousePress(&free, Qt::LeftButton, {}, {10, 10});
             // No release comes at all here; the move over the other widget has to be enough to
             // end the press.
             QTest::mouseMove(&other, {10, 10});
             hold(2 * RowPresses::holdTime);
         },
         {}},
    };
    for (const Case& c : cases) {
        seen.clear();
        // A case may have forbidden holds, so this is set back before each one.
        holdAllowed = true;
        c.act();
        EXPECT_EQ(seen.join(", ").toStdString(), c.seen.join(", ").toStdString()) << c.gesture;
        // A press left over would carry into the next gesture, even where seen came out right.
        EXPECT_EQ(presses.pressedOn(), nullptr) << c.gesture;
    }
}

// The rows' widget sees none of the left button's presses, double clicks and releases; it still
// sees the pointer's moves and the other buttons.
TEST_F(RowPressesTest, theRowsWidgetSeesNeitherPressesNorReleasesOfTheLeftButton)
{
    const struct {
        QEvent::Type type;
        Qt::MouseButton button;
        bool taken;
    } cases[] = {
        {QEvent::MouseButtonPress, Qt::LeftButton, true},     {QEvent::MouseButtonDblClick, Qt::LeftButton, true},
        {QEvent::MouseButtonRelease, Qt::LeftButton, true},   {QEvent::MouseMove, Qt::NoButton, false},
        {QEvent::MouseButtonPress, Qt::RightButton, false},   {QEvent::MouseButtonRelease, Qt::RightButton, false},
    };
    for (const auto& c : cases) {
        const QPointF at(10, 30);
        // Built by hand and given straight to take(), because its return value, which decides
        // whether the widget sees the event, is what is checked.
        QMouseEvent event(c.type, at, rows.mapToGlobal(at), c.button, c.button, Qt::NoModifier);
        EXPECT_EQ(presses.take(&rows, &event), c.taken) << int(c.type) << " " << int(c.button);
    }
}

} // namespace
