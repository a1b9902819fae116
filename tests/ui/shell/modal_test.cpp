#include "app/ui/shell/modal.h"

#include "app/ui/shell/navigator.h"
#include "app/ui/widgets/ask_for_pin.h"
#include "app/ui/widgets/pin_field.h"
#include "support/applied_theme.h"
#include "support/wait_for.h"

#include <QApplication>
#include <QCoroFuture>
#include <QCoroTask>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTest>
#include <QVBoxLayout>
#include <QWindow>
#include <gtest/gtest.h>

#include <functional>
#include <optional>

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

// While a hold lasts, the pages take no key and no click, between its dialogs as while one is
// open: what is typed reaches no field, Escape does not leave the page, Tab does not move into it
// and a click reaches no button. A dialog opens over the hold and gives the keyboard back to it.
// Once the hold goes, the pages take input again and the keyboard is where it was.
TEST_F(ModalTest, aHold_keepsThePagesFromEveryKeyAndClickBetweenItsDialogs)
{
    auto* page = new QWidget;
    auto* column = new QVBoxLayout(page);
    auto* behind = new QLineEdit;
    auto* button = new QPushButton(QStringLiteral("Behind"));
    column->addWidget(behind);
    column->addWidget(button);
    (void)navigator.push(page);
    int clicked = 0;
    QObject::connect(button, &QPushButton::clicked, [&] { ++clicked; });
    navigator.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&navigator));
    behind->setFocus();
    QWindow* window = navigator.windowHandle();
    {
        ui::PagesHold hold(page);
        EXPECT_FALSE(navigator.pagesArea()->isEnabled());
        auto* yes = new QPushButton(QStringLiteral("Yes"));
        QFuture<QVariant> asked = ui::showAppDialog(page, yes);
        EXPECT_EQ(QApplication::focusWidget(), yes);
        ui::ModalPanel::of(yes)->close(true);
        EXPECT_FALSE(navigator.pagesArea()->isEnabled());
        for (const int key : {int(Qt::Key_A), int(Qt::Key_Tab), int(Qt::Key_Space), int(Qt::Key_Escape)}) {
            QTest::keyClick(window, Qt::Key(key));
            QApplication::processEvents();
        }
        QTest::mouseClick(window, Qt::LeftButton, {}, button->mapTo(&navigator, button->rect().center()));
        EXPECT_EQ(behind->text(), QString());
        EXPECT_FALSE(behind->hasFocus());
        EXPECT_EQ(clicked, 0);
        EXPECT_EQ(navigator.currentPage(), page);
        EXPECT_FALSE(navigator.pagesArea()->isEnabled());
    }
    EXPECT_TRUE(navigator.pagesArea()->isEnabled());
    EXPECT_EQ(QApplication::focusWidget(), behind);
    QTest::keyClick(window, Qt::Key_A);
    EXPECT_EQ(behind->text(), QStringLiteral("a"));
}

// A key typed in a dialog goes no further than the dialog, whether its focused control takes it or
// leaves it alone: Alt+Left in a list, in a text field or in a dialog over a hold does not leave the
// page under it, and the dialog answers as before: its field takes text, Escape closes it with
// none and the page stays.
TEST_F(ModalTest, aKeyTypedInADialogNeverReachesThePageBehindIt)
{
    auto* page = new QWidget;
    (void)navigator.push(page);
    navigator.activateWindow();
    ASSERT_TRUE(QTest::qWaitForWindowActive(&navigator));
    QWindow* window = navigator.windowHandle();
    const auto listOfThree = [] {
        auto* list = new QListWidget;
        list->addItems({QStringLiteral("One"), QStringLiteral("Two"), QStringLiteral("Three")});
        list->setCurrentRow(0);
        return list;
    };
    const struct {
        const char* where;
        bool overAHold;
        std::function<QWidget*()> content;
    } cases[] = {
        {"a list", false, listOfThree},
        {"a text field", false, [] { return new QLineEdit; }},
        {"a text field over a hold", true, [] { return new QLineEdit; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        std::optional<ui::PagesHold> hold;
        if (c.overAHold)
            hold.emplace(page);
        QWidget* content = c.content();
        QFuture<QVariant> answer = ui::showAppDialog(page, content);
        ASSERT_TRUE(content == QApplication::focusWidget() || content->isAncestorOf(QApplication::focusWidget()));
        QTest::keyClick(window, Qt::Key_Left, Qt::AltModifier);
        QApplication::processEvents();
        ASSERT_EQ(navigator.currentPage(), page);
        EXPECT_FALSE(answer.isFinished());
        if (auto* field = qobject_cast<QLineEdit*>(content)) {
            for (const char key : {'o', 'k'})
                QTest::keyClick(window, key);
            EXPECT_EQ(field->text(), QStringLiteral("ok"));
        } else {
            QTest::keyClick(window, Qt::Key_Down);
            EXPECT_EQ(static_cast<QListWidget*>(content)->currentRow(), 1);
        }
        QTest::keyClick(window, Qt::Key_Escape);
        QApplication::processEvents();
        ASSERT_TRUE(answer.isFinished());
        EXPECT_FALSE(answer.result().isValid());
        EXPECT_EQ(navigator.currentPage(), page);
        hold.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// The pages are dimmed by a hold as by a dialog, and once, not twice, while a dialog is open over
// the hold.
TEST_F(ModalTest, aHold_dimsThePagesOnceWithOrWithoutADialogOverIt)
{
    const AppliedTheme theme(ui::Brightness::light);
    const QPoint onThePage(5, 5);
    const auto shade = [&] { return navigator.grab().toImage().pixelColor(onThePage); };
    const QColor undimmed = shade();
    auto* alone = new QLabel(QStringLiteral("Alone"));
    QFuture<QVariant> first = ui::showAppDialog(home, alone);
    const QColor dimmed = shade();
    ASSERT_NE(dimmed, undimmed);
    ui::ModalPanel::of(alone)->close();
    {
        ui::PagesHold hold(home);
        EXPECT_EQ(shade(), dimmed);
        auto* over = new QLabel(QStringLiteral("Over the hold"));
        QFuture<QVariant> second = ui::showAppDialog(home, over);
        EXPECT_EQ(shade(), dimmed);
        ui::ModalPanel::of(over)->close();
        EXPECT_EQ(shade(), dimmed);
    }
    EXPECT_EQ(shade(), undimmed);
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
