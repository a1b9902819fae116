#include "app/ui/shell/modal.h"

#include "app/ui/shell/navigator.h"
#include "app/ui/widgets/ask_for_pin.h"
#include "app/ui/widgets/pin_field.h"
#include "support/wait_for.h"

#include <QApplication>
#include <QCoroFuture>
#include <QCoroTask>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <functional>

namespace {

class ModalTest : public ::testing::Test {
protected:
    QWidget* home = new QWidget;
    ui::Navigator navigator{home};
    void SetUp() override
    {
        navigator.resize(800, 600);
        navigator.show();
    }

    ui::ModalPanel* openPanel() const { return navigator.findChild<ui::ModalPanel*>(); }
    QPushButton* button(const QString& text) const
    {
        for (auto* b : navigator.findChildren<QPushButton*>())
            if (b->text() == text)
                return b;
        return nullptr;
    }
};

TEST_F(ModalTest, dialog_blocksThePagesUntilClosedWithItsResult)
{
    auto* content = new QLabel(QStringLiteral("Delete?"));
    QFuture<QVariant> result = ui::showAppDialog(home, content);
    EXPECT_FALSE(navigator.pagesArea()->isEnabled());
    ui::ModalPanel::of(content)->close(true);
    EXPECT_EQ(result.result(), QVariant(true));
    EXPECT_TRUE(navigator.pagesArea()->isEnabled());
}

// A dialog asked for as soon as the one before was answered (before that one is deleted) blocks
// the pages and has the keyboard; the pages take input again once it closes.
TEST_F(ModalTest, aDialogRightAfterAnotherWasAnswered_blocksThePagesAndHasTheKeyboard)
{
    auto* column = new QVBoxLayout(home);
    auto* behind = new QLineEdit;
    column->addWidget(behind);
    navigator.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&navigator));
    behind->setFocus();
    QFuture<QVariant> first = ui::showAppDialog(home, new QPushButton(QStringLiteral("Yes")));
    openPanel()->close(true);
    auto* field = new QLineEdit;
    QFuture<QVariant> second = ui::showAppDialog(home, field);
    EXPECT_FALSE(navigator.pagesArea()->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), field);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(navigator.pagesArea()->isEnabled());
    ui::ModalPanel::of(field)->close();
    EXPECT_TRUE(navigator.pagesArea()->isEnabled());
}

TEST_F(ModalTest, escape_dismissesWithNone)
{
    QFuture<QVariant> result = ui::showBottomSheet(home, new QLabel(QStringLiteral("Sheet")));
    QTest::keyClick(openPanel(), Qt::Key_Escape);
    EXPECT_FALSE(result.result().isValid());
}

// The keyboard comes back to the control that had it when the panel opened, however the panel
// closes; a control gone meanwhile leaves it where the window puts it.
TEST_F(ModalTest, closing_givesTheKeyboardBackToWhereItWas)
{
    auto* column = new QVBoxLayout(home);
    auto* first = new QPushButton(QStringLiteral("First"));
    auto* opener = new QPushButton(QStringLiteral("Opener"));
    column->addWidget(first);
    column->addWidget(opener);
    navigator.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&navigator));
    const struct {
        const char* how;
        std::function<void(ui::ModalPanel*)> close;
    } cases[] = {
        {"with a result", [](ui::ModalPanel* panel) { panel->close(true); }},
        {"by Escape", [](ui::ModalPanel* panel) { QTest::keyClick(panel, Qt::Key_Escape); }},
        {"by a click on the scrim",
         [](ui::ModalPanel* panel) { QTest::mouseClick(panel, Qt::LeftButton, {}, {2, 2}); }},
    };
    for (const auto& c : cases) {
        opener->setFocus();
        QFuture<QVariant> result = ui::showAppDialog(home, new QPushButton(QStringLiteral("Delete")));
        ASSERT_NE(QApplication::focusWidget(), opener) << c.how;
        c.close(openPanel());
        EXPECT_TRUE(result.isFinished()) << c.how;
        EXPECT_EQ(QApplication::focusWidget(), opener) << c.how;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    opener->setFocus();
    QFuture<QVariant> result = ui::showAppDialog(home, new QPushButton(QStringLiteral("Delete")));
    opener->hide();
    openPanel()->close();
    EXPECT_NE(QApplication::focusWidget(), opener);
}

TEST_F(ModalTest, askForPin_returnsTheTypedTextOrNone)
{
    const struct {
        const char* typed;
        const char* action; // "OK", "Cancel" or "Enter"
        std::optional<QString> answer;
    } cases[] = {
        {"1234", "OK", QStringLiteral("1234")},
        {"", "OK", QString()},
        {"12a3", "Enter", QStringLiteral("123")},
        {"1234", "Cancel", std::nullopt},
        {"123456789", "OK", QStringLiteral("12345678")},
    };
    for (const auto& c : cases) {
        auto asked = ui::askForPin(home, QStringLiteral("Current PIN"));
        auto* field = navigator.findChild<ui::PinField*>();
        ASSERT_NE(field, nullptr);
        QTest::keyClicks(field->lineEdit(), QString::fromLatin1(c.typed));
        if (QLatin1String(c.action) == QLatin1String("Enter"))
            QTest::keyClick(field->lineEdit(), Qt::Key_Return);
        else
            button(QString::fromLatin1(c.action))->click();
        EXPECT_EQ(await(std::move(asked)), c.answer) << c.typed << " " << c.action;
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

} // namespace
