#include "app/ui/shell/navigator.h"

#include "app/ui/shell/modal.h"

#include "support/wait_for.h"

#include <QApplication>
#include <QCoroFuture>
#include <QCoroTask>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QVBoxLayout>
#include <gtest/gtest.h>

#include <optional>

namespace {

class RefusingPage : public ui::Page {
public:
    bool answer = false;
    bool fails = false;
    int asked = 0;
    QCoro::Task<bool> mayLeave() override
    {
        ++asked;
        if (fails)
            throw std::runtime_error("the page could not ask");
        co_return answer;
    }
};

// A page as the screens make them: a back button first, then a field and a button.
struct FormPage {
    QWidget* page = new QWidget;
    QPushButton* back = new QPushButton(QStringLiteral("Back"));
    QLineEdit* field = new QLineEdit;
    QPushButton* action = new QPushButton(QStringLiteral("Add"));
    FormPage()
    {
        auto* column = new QVBoxLayout(page);
        column->addWidget(back);
        column->addWidget(field);
        column->addWidget(action);
    }
};

// A shown, active navigator over a page of controls.
class NavigatorOnScreen : public ::testing::Test {
protected:
    void SetUp() override
    {
        navigator.resize(400, 300);
        navigator.show();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&navigator));
    }

    const FormPage home;
    ui::Navigator navigator{home.page};
};

TEST(NavigatorTest, push_completesWithTheResultOfPop)
{
    ui::Navigator navigator(new QWidget);
    QSignalSpy routes(&navigator, &ui::Navigator::pageRouteChanged);
    QFuture<QVariant> result = navigator.push(new QWidget);
    EXPECT_EQ(navigator.depth(), 2);
    EXPECT_FALSE(result.isFinished());
    navigator.pop(QStringLiteral("saved-id"));
    EXPECT_EQ(result.result(), QVariant(QStringLiteral("saved-id")));
    EXPECT_EQ(navigator.depth(), 1);
    EXPECT_EQ(routes.count(), 2);
}

TEST(NavigatorTest, firstPage_isNeverPopped)
{
    auto* home = new QWidget;
    ui::Navigator navigator(home);
    navigator.pop();
    EXPECT_EQ(navigator.currentPage(), home);
    EXPECT_FALSE(await(navigator.maybePop()));
}

TEST(NavigatorTest, backRequest_asksThePageWhichMayRefuse)
{
    ui::Navigator navigator(new QWidget);
    auto* page = new RefusingPage;
    QFuture<QVariant> result = navigator.push(page);
    EXPECT_FALSE(await(navigator.maybePop()));
    EXPECT_EQ(page->asked, 1);
    EXPECT_EQ(navigator.currentPage(), page);
    page->answer = true;
    EXPECT_TRUE(await(navigator.maybePop()));
    EXPECT_FALSE(result.result().isValid()) << "a page left by a back request gives none";
}

TEST(NavigatorTest, pageThatFailsToAnswer_staysAndLaterBackRequestsAreHeard)
{
    ui::Navigator navigator(new QWidget);
    auto* page = new RefusingPage;
    page->fails = true;
    QFuture<QVariant> result = navigator.push(page);
    EXPECT_THROW(await(navigator.maybePop()), std::runtime_error);
    EXPECT_EQ(navigator.currentPage(), page);
    page->fails = false;
    page->answer = true;
    EXPECT_TRUE(await(navigator.maybePop()));
    EXPECT_EQ(page->asked, 2);
}

TEST(NavigatorTest, escapeOnAPage_isABackRequest)
{
    ui::Navigator navigator(new QWidget);
    navigator.resize(400, 300);
    navigator.show();
    auto* page = new QWidget;
    page->setFocusPolicy(Qt::StrongFocus);
    navigator.push(page);
    QTest::keyClick(page, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return navigator.depth() == 1; }, 2000));
}

// The keyboard starts on a pushed page where the page says (its focus proxy), not on its back
// button, and goes back to the control that had it on the page below once that page is on top
// again; a control gone meanwhile leaves it where it is.
TEST_F(NavigatorOnScreen, aPushedPageTakesTheKeyboardWhereItSaysAndGivesItBackWhenLeft)
{
    home.action->setFocus();

    const FormPage next;
    next.page->setFocusProxy(next.field);
    navigator.push(next.page);
    EXPECT_EQ(QApplication::focusWidget(), next.field);

    const FormPage unnamed;
    navigator.push(unnamed.page);
    navigator.pop();
    EXPECT_EQ(QApplication::focusWidget(), next.field);
    navigator.pop();
    EXPECT_EQ(QApplication::focusWidget(), home.action);

    const FormPage last;
    navigator.push(last.page);
    delete home.action;
    navigator.pop();
    EXPECT_EQ(navigator.currentPage(), home.page);
}

// The control that opened a page has the keyboard back when the page is left, also where it was
// busy (disabled, which hands the keyboard on to the next control) while the page was pushed:
// enabled again before the page is left, it has the keyboard at once; still busy then, it has it
// as soon as it is enabled, and until then no other control takes what is typed. The same holds
// where the page was pushed at the end of a hold over the pages.
TEST_F(NavigatorOnScreen, theKeyboardGoesBackToTheControlThatOpenedThePage_alsoWhereItWasBusyMeanwhile)
{
    int backClicks = 0;
    QObject::connect(home.back, &QPushButton::clicked, [&] { ++backClicks; });
    const struct {
        const char* how;
        bool underAHold;
        bool busyUntilLeft;
    } cases[] = {
        {"busy while the page was pushed", false, false},
        {"busy until the page is left", false, true},
        {"busy under a hold until the page is left", true, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.how);
        home.action->setFocus();
        std::optional<ui::PagesHold> hold;
        if (c.underAHold)
            hold.emplace(home.page);
        home.action->setEnabled(false);
        if (!c.underAHold) {
            ASSERT_NE(QApplication::focusWidget(), home.action) << "a disabled control hands the keyboard on";
        }
        hold.reset();
        if (!c.busyUntilLeft)
            home.action->setEnabled(true);
        const FormPage next;
        navigator.push(next.page);
        navigator.pop();
        if (c.busyUntilLeft) {
            EXPECT_FALSE(home.back->hasFocus());
            EXPECT_FALSE(home.field->hasFocus());
            for (const char key : {' ', 'a'})
                QTest::keyClick(navigator.windowHandle(), key);
            EXPECT_EQ(home.field->text(), QString());
            EXPECT_EQ(backClicks, 0);
            home.action->setEnabled(true);
        }
        EXPECT_EQ(QApplication::focusWidget(), home.action);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
}

// A page left takes the keyboard no more, though it is still there until it is deleted: work of
// its own that ends late (its data come in) and gives one of its controls the keyboard leaves the
// keyboard on the page now on top.
TEST_F(NavigatorOnScreen, aPageLeft_takesTheKeyboardNoMore)
{
    home.action->setFocus();
    const FormPage next;
    const QPointer<QWidget> late = next.action;
    navigator.push(next.page);
    navigator.pop();
    ASSERT_EQ(QApplication::focusWidget(), home.action);
    ASSERT_TRUE(late);
    late->setFocus();
    EXPECT_EQ(QApplication::focusWidget(), home.action);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    EXPECT_FALSE(late);
}

TEST(NavigatorTest, popToFirst_completesEveryPushWithNone)
{
    auto* home = new QWidget;
    ui::Navigator navigator(home);
    QFuture<QVariant> first = navigator.push(new QWidget);
    QFuture<QVariant> second = navigator.push(new QWidget);
    navigator.popToFirst();
    EXPECT_EQ(navigator.currentPage(), home);
    EXPECT_FALSE(first.result().isValid());
    EXPECT_FALSE(second.result().isValid());
}

TEST(NavigatorTest, navigatorOf_findsTheNavigatorAboveAWidget)
{
    auto* home = new QWidget;
    auto* inner = new QWidget(home);
    ui::Navigator navigator(home);
    EXPECT_EQ(ui::Navigator::of(inner), &navigator);
    QWidget loose;
    EXPECT_EQ(ui::Navigator::of(&loose), nullptr);
}

} // namespace
