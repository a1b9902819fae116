/*
 * Opens the question dialog inside a real navigator window at each of three widths and answers it
 * by key or by click. Both tests keep the task that askQuestion returns, find the buttons by
 * object name, wait until they are visible and have a width, check them, then end the question.
 * The task is awaited last, because its bool exists only once the dialog has been answered.
 */
#include "app/ui/kit/question_dialog.h"

#include "app/ui/shell/navigator.h"
#include "support/applied_theme.h"
#include "support/wait_for.h"

#include <QApplication>
#include <QImage>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

namespace {

// Only width reaches the window; sideBySide is the layout expected at that width.
struct WindowWidth {
    int width;
    bool sideBySide;
};

class QuestionDialogTest : public ::testing::TestWithParam<WindowWidth> {
protected:
    // Members are built in this order and destroyed in reverse, so the theme is applied before the
    // first widget is made and outlives the navigator.
    AppliedTheme theme{ui::Brightness::light};
    QWidget* home = new QWidget;
    ui::Navigator navigator{home};

    void SetUp() override
    {
        navigator.resize(GetParam().width, 720);
        navigator.show();
    }
};

// The whole label of a button is drawn: the button is at least as wide as its text asks, and it
// lies inside the dialog.
void expectWhole(const QPushButton* button, const QWidget* dialog)
{
    EXPECT_GE(button->width(), button->sizeHint().width()) << button->text().toStdString();
    // A button's own geometry is relative to its direct parent, which need not be the dialog, so
    // its corner is mapped first.
    const QRect inDialog(button->mapTo(dialog, QPoint(0, 0)), button->size());
    EXPECT_TRUE(dialog->rect().contains(inDialog)) << button->text().toStdString();
}

// The question opens with the keyboard on the declining button ("Keep editing", "Cancel"), so an
// Enter or Space typed on meaning something else never confirms, and the focus shows on it.
TEST_P(QuestionDialogTest, theKeyboardStartsOnTheDecliningButtonAndShowsThere)
{
    // QApplication::focusWidget() reports a widget only while one of the application's windows is
    // active.
    navigator.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&navigator));
    QCoro::Task<bool> asking = ui::askQuestion(home, QStringLiteral("Discard changes?"), QString(),
                                               QStringLiteral("Keep editing"), QStringLiteral("Discard"));
    auto* decline = navigator.findChild<QPushButton*>(QStringLiteral("question-decline"));
    auto* confirm = navigator.findChild<QPushButton*>(QStringLiteral("question-confirm"));
    ASSERT_NE(decline, nullptr);
    ASSERT_NE(confirm, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return decline->isVisible() && decline->width() > 0; }));
    EXPECT_EQ(QApplication::focusWidget(), decline);
    // The same button is grabbed with and without the focus, so a difference between the pictures
    // comes from how the focus is drawn.
    const QImage focused = decline->grab().toImage();
    confirm->setFocus();
    const QImage unfocused = decline->grab().toImage();
    EXPECT_NE(focused, unfocused) << "the focus does not show on the button";
    // The key goes to the confirming button, yet the answer must be false: Escape declines
    // wherever the focus is.
    QTest::keyClick(confirm, Qt::Key_Escape);
    EXPECT_FALSE(await(std::move(asking)));
}

TEST_P(QuestionDialogTest, bothButtonsShowTheirWholeLabelsInARowWhenTheyFitElseOneAboveTheOther)
{
    QCoro::Task<bool> asking = ui::askQuestion(
        home, QStringLiteral("Replace entire collection?"),
        QStringLiteral("This deletes the collection on this device and puts the backup in its place."),
        QStringLiteral("Cancel"), QStringLiteral("Replace entire collection"), ui::QuestionTone::destructive);
    auto* dialog = navigator.findChild<QWidget*>(QStringLiteral("question-dialog"));
    ASSERT_NE(dialog, nullptr);
    auto* decline = dialog->findChild<QPushButton*>(QStringLiteral("question-decline"));
    auto* confirm = dialog->findChild<QPushButton*>(QStringLiteral("question-confirm"));
    ASSERT_NE(decline, nullptr);
    ASSERT_NE(confirm, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return confirm->isVisible() && confirm->width() > 0; }));
    // A visible button with a width may still be moved by pending layout events, so these run
    // before positions are measured.
    QApplication::processEvents();

    expectWhole(decline, dialog);
    expectWhole(confirm, dialog);
    const QRect declineAt(decline->mapTo(dialog, QPoint(0, 0)), decline->size());
    const QRect confirmAt(confirm->mapTo(dialog, QPoint(0, 0)), confirm->size());
    EXPECT_FALSE(declineAt.intersects(confirmAt));
    if (GetParam().sideBySide) {
        EXPECT_EQ(declineAt.center().y(), confirmAt.center().y());
        EXPECT_LT(declineAt.right(), confirmAt.left());
    } else {
        // When stacked, the confirming button is on top. QRect::bottom() is top + height - 1, so a
        // button at y 100 and 40 high ends at 139 and may touch one starting at 140.
        EXPECT_LT(confirmAt.bottom(), declineAt.top());
    }

    confirm->click();
    EXPECT_TRUE(await(std::move(asking)));
}

INSTANTIATE_TEST_SUITE_P(Widths, QuestionDialogTest,
                         ::testing::Values(WindowWidth{1280, true}, WindowWidth{420, false}, WindowWidth{360, false}),
                         [](const ::testing::TestParamInfo<WindowWidth>& info) {
                             return std::to_string(info.param.width) + "Wide";
                         });

} // namespace
