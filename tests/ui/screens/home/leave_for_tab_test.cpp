/*
 * Drives a tab request made while a form with typed text, itself under a dialog, stands over the
 * home page. Each case starts on tab 0, builds that stack, calls state.requestTab() and answers
 * the question that follows; the second test also holds the request back for a while first. The
 * cases of a test share one home page and navigator, so each ends by popping to the first page.
 */
#include "app/ui/screens/home/leave_for_tab.h"

#include "app/ui/screens/items/item_form_screen.h"
#include "ui/screens/home/home_fixture.h"

#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {

class LeaveForTabTest : public HomeFixture {
protected:
    // A new firearm form with text typed into its first field, under a dialog.
    ui::ItemFormScreen* dirtyFormUnderADialog()
    {
        auto* form = new ui::ItemFormScreen(state, models::firearmKind());
        navigator->push(form);
        // Typing has to wait for the load, since firstField takes only a field that is already
        // visible and enabled.
        EXPECT_TRUE(QTest::qWaitFor([&] { return form->isLoaded(); }, 10000));
        QLineEdit* field = firstField(form);
        QTest::keyClicks(field, QStringLiteral("Glock"));
        EXPECT_TRUE(form->isDirty());
        (void)ui::showAppDialog(form, new QLabel(QStringLiteral("Over the form")));
        EXPECT_NE(openPanel(), nullptr);
        return form;
    }
    static QLineEdit* firstField(QWidget* form)
    {
        for (QLineEdit* field : form->findChildren<QLineEdit*>())
            if (field->isVisible() && field->isEnabled())
                return field;
        return nullptr;
    }
    // Hidden buttons are passed over, so null means the question is not on screen, even if a
    // button of that name exists.
    QPushButton* question(const char* name) const
    {
        for (auto* button : navigator->findChildren<QPushButton*>(QString::fromUtf8(name)))
            if (button->isVisible())
                return button;
        return nullptr;
    }
};

TEST_F(LeaveForTabTest, aDirtyFormAsksAndKeepEditingKeepsItsText)
{
    struct Case {
        const char* name;
        const char* answer; // the question's button
        // The depth counts the home page: 2 is home with the form still over it, 1 is home alone.
        int depthAfter;
    };
    const Case cases[] = {
        {"Keep editing", "question-decline", 2},
        {"Discard", "question-confirm", 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        home->selectTab(0);
        // Discarding may delete the form, and a QPointer then reads null instead of dangling.
        QPointer<ui::ItemFormScreen> form = dirtyFormUnderADialog();
        state.requestTab();
        ASSERT_TRUE(QTest::qWaitFor([&] { return question(c.answer) != nullptr; }, 5000));
        // The dialog over the form was closed first; the question is the only panel.
        int panels = 0;
        for (ui::ModalPanel* panel : navigator->findChildren<ui::ModalPanel*>())
            panels += panel->isVisible() ? 1 : 0;
        EXPECT_EQ(panels, 1);
        question(c.answer)->click();
        // Both answers end on tab 1; they differ only in whether the form survives.
        ASSERT_TRUE(QTest::qWaitFor([&] { return home->selectedTab() == 1; }, 5000));
        EXPECT_EQ(navigator->depth(), c.depthAfter);
        if (c.depthAfter == 2) {
            ASSERT_FALSE(form.isNull());
            EXPECT_EQ(firstField(form)->text(), QStringLiteral("Glock"));
            EXPECT_TRUE(form->isDirty());
        }
        navigator->popToFirst();
        QApplication::processEvents();
    }
}

TEST_F(LeaveForTabTest, theWalkWaitsWhileLockedOrWhileAFileDialogIsOpen)
{
    struct Case {
        const char* name;
        std::function<void()> hold;
        std::function<void()> release;
    };
    // Declared outside the cases because hold creates the dialog and release deletes it, both
    // through this variable.
    QPointer<QFileDialog> dialog;
    const Case cases[] = {
        {"locked", [&] { state.lock(); },
         [&] { EXPECT_EQ(await(state.unlockWithPin(QStringLiteral("2468"))).check, security::PinCheck::ok); }},
        {"file dialog", [&] { dialog = new QFileDialog; dialog->show(); }, [&] { delete dialog; }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        home->selectTab(0);
        dirtyFormUnderADialog();
        c.hold();
        state.requestTab();
        // An absence cannot be waited for, so a fixed 400 ms of running event loop gives the
        // question time to appear wrongly.
        QTest::qWait(400);
        EXPECT_EQ(question("question-decline"), nullptr);
        EXPECT_EQ(home->selectedTab(), 0);
        EXPECT_EQ(navigator->depth(), 2);
        c.release();
        // The tab is not requested again after the release, so the question appearing now shows
        // that the earlier request was kept.
        ASSERT_TRUE(QTest::qWaitFor([&] { return question("question-decline") != nullptr; }, 5000));
        question("question-decline")->click();
        ASSERT_TRUE(QTest::qWaitFor([&] { return home->selectedTab() == 1; }, 5000));
        EXPECT_EQ(navigator->depth(), 2);
        navigator->popToFirst();
        QApplication::processEvents();
    }
}

} // namespace
