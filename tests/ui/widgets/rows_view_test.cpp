#include "app/ui/widgets/rows_view.h"

#include "support/spelled_rows.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QHBoxLayout>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A list with a button on each enabled row ("x-" and the row's id), and a button after it.
class RowsViewTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        auto* column = new QVBoxLayout(&window);
        column->addWidget(view);
        column->addWidget(after);
        view->setModel(&model);
        view->setRowWidgets([](const QModelIndex& index) -> QWidget* {
            if (!(index.flags() & Qt::ItemIsEnabled))
                return nullptr;
            auto* button = new QPushButton(QStringLiteral("x"));
            button->setObjectName(QStringLiteral("x-") + index.data().toString());
            return button;
        });
        window.resize(300, 400);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
    }
    // Focuses the button of the row, as Tab from the list does on that row.
    bool focusButtonOf(const QString& id)
    {
        view->setFocus();
        view->setCurrentIndex(model.index(model.indexOfId(id)));
        if (!QTest::qWaitFor([&] { return window.findChild<QPushButton*>(QStringLiteral("x-") + id); }, 2000))
            return false;
        QTest::keyClick(view, Qt::Key_Tab);
        return QApplication::focusWidget() == window.findChild<QPushButton*>(QStringLiteral("x-") + id);
    }
    QString focused() const
    {
        QWidget* focus = QApplication::focusWidget();
        return focus == view ? QStringLiteral("the list") : focus ? focus->objectName() : QStringLiteral("nothing");
    }

    SpelledRows model;
    QAbstractItemModelTester tester{&model, QAbstractItemModelTester::FailureReportingMode::Fatal};
    QWidget window;
    ui::RowsView* view = new ui::RowsView;
    QPushButton* after = new QPushButton(QStringLiteral("after"));
};

// The focus on the button of a row that goes comes to the list, on the row after it; it stays in
// the list when no row is left, and when every row is new (the model is reset).
TEST_F(RowsViewTest, theFocusOnARowThatGoesStaysInTheListOnTheNextRow)
{
    after->setObjectName(QStringLiteral("after"));
    const struct {
        const char* rows;
        const char* focus;
        const char* then;
        const char* current; // "" for none
    } cases[] = {
        {"a b c", "b", "a c", "c"},
        {"a b c", "c", "a b", "b"},
        {"a #k b", "a", "#k b", "b"},
        {"a", "a", "", ""},
        {"a b", "a", "x y", ""},
    };
    for (const auto& c : cases) {
        model.spell(QString::fromLatin1(c.rows));
        ASSERT_TRUE(focusButtonOf(QString::fromLatin1(c.focus))) << c.rows;
        model.spell(QString::fromLatin1(c.then));
        QApplication::processEvents();
        EXPECT_EQ(focused().toStdString(), "the list") << c.rows << " -> " << c.then;
        EXPECT_EQ(view->currentIndex().data().toString(), QString::fromLatin1(c.current)) << c.rows << " -> " << c.then;
        model.spell(QString());
    }
}

// A row's widget of two buttons ("x-" and "y-" and the row's id): Tab from the list goes through
// both, then on past the list; Shift+Tab from the second comes back through the first to the list.
TEST_F(RowsViewTest, tabGoesThroughEveryButtonOfTheCurrentRowsWidget)
{
    after->setObjectName(QStringLiteral("after"));
    view->setRowWidgets([](const QModelIndex& index) -> QWidget* {
        auto* holder = new QWidget;
        auto* line = new QHBoxLayout(holder);
        for (const char* prefix : {"x-", "y-"}) {
            auto* button = new QPushButton(QString::fromLatin1(prefix));
            button->setObjectName(QString::fromLatin1(prefix) + index.data().toString());
            line->addWidget(button);
        }
        return holder;
    });
    model.spell(QStringLiteral("a b c"));
    view->setFocus();
    view->setCurrentIndex(model.index(1));
    ASSERT_TRUE(QTest::qWaitFor([&] { return window.findChild<QPushButton*>(QStringLiteral("y-b")); }, 2000));
    QStringList forth;
    for (int press = 0; press < 3; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        forth << focused();
    }
    EXPECT_EQ(forth.join(u' ').toStdString(), "x-b y-b after");
    window.findChild<QPushButton*>(QStringLiteral("y-b"))->setFocus(Qt::TabFocusReason);
    QStringList back;
    for (int press = 0; press < 2; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
        back << focused();
    }
    EXPECT_EQ(back.join(u' ').toStdString(), "x-b the list");
}

// The focus on the button of a row scrolled out of sight comes to the list, not to what follows
// it in the window.
TEST_F(RowsViewTest, theFocusOnAButtonScrolledOutOfSightStaysInTheList)
{
    QStringList rows;
    for (int row = 0; row < 100; ++row)
        rows << QStringLiteral("r%1").arg(row);
    model.spell(rows.join(u' '));
    ASSERT_TRUE(focusButtonOf(QStringLiteral("r0")));
    view->verticalScrollBar()->setValue(view->verticalScrollBar()->maximum());
    QApplication::processEvents();
    EXPECT_EQ(window.findChild<QPushButton*>(QStringLiteral("x-r0")), nullptr);
    EXPECT_EQ(focused().toStdString(), "the list");
}

// A row far down the list is brought into sight with its widget, and the row whose widget has
// the focus is known.
TEST_F(RowsViewTest, aRowsWidgetIsShownAtOnceAndTheRowOfTheFocusIsKnown)
{
    QStringList rows;
    for (int row = 0; row < 100; ++row)
        rows << QStringLiteral("r%1").arg(row);
    model.spell(rows.join(u' '));
    QApplication::processEvents();
    EXPECT_FALSE(view->focusedRow().isValid());
    const QModelIndex far = model.index(80);
    QWidget* widget = view->rowWidgetShown(far);
    ASSERT_NE(widget, nullptr);
    EXPECT_EQ(widget->objectName(), QStringLiteral("x-r80"));
    EXPECT_TRUE(view->viewport()->rect().contains(view->visualRect(far)));
    widget->setFocus();
    EXPECT_EQ(view->focusedRow(), far);
    EXPECT_EQ(view->rowWidgetShown(model.index(0, 0, model.index(1))), nullptr) << "not a row of the list";
}

// Rows named chosen are chosen by a click, Enter or Space and show the pointing hand; other
// enabled rows, read only, neither.
TEST_F(RowsViewTest, onlyTheRowsNamedAreChosen)
{
    view->setChosenRows([](const QModelIndex& index) { return index.data().toString().startsWith(u'o'); });
    model.spell(QStringLiteral("open read other"));
    QApplication::processEvents();
    QSignalSpy chosen(view, &ui::RowsView::rowChosen);
    const struct {
        int row;
        bool chosen;
    } cases[] = {{0, true}, {1, false}, {2, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        const QPoint at = view->visualRect(model.index(c.row)).center() - QPoint(100, 0);
        QMouseEvent move(QEvent::MouseMove, at, view->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(view->viewport(), &move);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, Qt::NoModifier, at);
        EXPECT_EQ(view->viewport()->cursor().shape(), c.chosen ? Qt::PointingHandCursor : Qt::ArrowCursor);
        view->setFocus();
        view->setCurrentIndex(model.index(c.row));
        QTest::keyClick(view, Qt::Key_Return);
        QTest::keyClick(view, Qt::Key_Space);
        EXPECT_EQ(chosen.count(), c.chosen ? 3 : 0);
        chosen.clear();
    }
}

} // namespace
