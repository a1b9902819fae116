// A text that comes from a file or from the user (a backup's version, a CSV cell, an item's
// fields) is shown as it stands on every label of the program, never read as rich text.
#include "app/ui/kit/question_dialog.h"
#include "app/ui/kit/snack.h"
#include "app/ui/shell/navigator.h"
#include "support/applied_theme.h"
#include "support/plain_text.h"
#include "support/wait_for.h"

#include <QLabel>
#include <QPushButton>
#include <QTest>
#include <QToolTip>
#include <gtest/gtest.h>

namespace {

// With tags at its start, Qt's automatic text format takes this string for rich text: a label left
// at that default would draw a bold 9.1 and hide the tags.
const QString markedUp = QStringLiteral("<b>9.1</b><img src=\"x\">");

class PlainTextTest : public ::testing::TestWithParam<ui::Brightness> {
protected:
    // Members are built in this order and destroyed in reverse, so the theme is there before the
    // first widget, and home exists when the navigator is constructed with it.
    AppliedTheme theme{GetParam()};
    QWidget* home = new QWidget;
    ui::Navigator navigator{home};
    ui::SnackHost snacks{&navigator};

    void SetUp() override
    {
        navigator.resize(1280, 720);
        navigator.show();
        // The root messenger is a global pointer into this fixture. TearDown clears it before
        // snacks is destroyed, or it would dangle into the next test.
        ui::rootMessenger() = &snacks;
    }
    void TearDown() override { ui::rootMessenger() = nullptr; }
};

} // namespace

TEST_P(PlainTextTest, snackMessagesDialogsAndToolTipsShowAMarkedUpTextAsItStands)
{
    ui::showSnack(home, QStringLiteral("This backup was made by a newer version of the app (") + markedUp +
                            QStringLiteral("). Update the app, then restore."));
    QApplication::processEvents();
    auto* bar = navigator.findChild<QWidget*>(QStringLiteral("snackBar"));
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(labelsShowing(bar, markedUp).size(), 1);
    EXPECT_TRUE(drawnAsItStands(labelsShowing(bar, markedUp).front()));

    // The question is a coroutine that waits for its answer, so the dialog can be examined while
    // the task is pending. The click on the decline button lets the await below end, with false.
    QCoro::Task<bool> asking =
        ui::askQuestion(home, QStringLiteral("Delete ") + markedUp + u'?', QStringLiteral("Delete ") + markedUp +
                                  QStringLiteral(" and its photos?"), QStringLiteral("Cancel"), QStringLiteral("Delete"));
    auto* dialog = navigator.findChild<QWidget*>(QStringLiteral("question-dialog"));
    ASSERT_NE(dialog, nullptr);
    QApplication::processEvents();
    ASSERT_EQ(labelsShowing(dialog, markedUp).size(), 2);
    for (const QLabel* label : labelsShowing(dialog, markedUp))
        EXPECT_TRUE(drawnAsItStands(label));
    navigator.findChild<QPushButton*>(QStringLiteral("question-decline"))->click();
    EXPECT_FALSE(await(std::move(asking)));

    QToolTip::showText(navigator.mapToGlobal(QPoint(20, 20)), markedUp, &navigator);
    QLabel* tip = nullptr;
    // A tooltip is a window of its own and may come late, so the top-level widgets are searched
    // again until one is a visible label with exactly this text.
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QWidget* widget : QApplication::topLevelWidgets()) {
            if (auto* label = qobject_cast<QLabel*>(widget); label && label->isVisible() && label->text() == markedUp)
                tip = label;
        }
        return tip != nullptr;
    }));
    EXPECT_TRUE(drawnAsItStands(tip));
    QToolTip::hideText();
}

TEST_P(PlainTextTest, aLabelStaysPlainWhenItsTextChangesAfterItIsShown)
{
    auto* label = new QLabel(QStringLiteral("Ready"), home);
    label->show();
    QApplication::processEvents();
    label->setText(markedUp);
    EXPECT_TRUE(drawnAsItStands(label));
    // Read as rich text, the hint would cover little more than "9.1", so a hint as wide as all the
    // characters shows that the layout counts the tags too.
    EXPECT_GE(label->sizeHint().width(), label->fontMetrics().horizontalAdvance(markedUp))
        << "the tags take their room as characters";
}

INSTANTIATE_TEST_SUITE_P(Themes, PlainTextTest, ::testing::Values(ui::Brightness::light, ui::Brightness::dark));
