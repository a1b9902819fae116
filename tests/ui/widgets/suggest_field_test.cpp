#include "app/ui/widgets/suggest_field.h"

#include "app/services/suggestions.h"
#include "app/ui/widgets/app_dropdown_tracker.h"

#include "support/asked_rows.h"
#include "support/held_worker_pool.h"

#include <QApplication>
#include <QLineEdit>
#include <QListView>
#include <QSignalSpy>
#include <QTest>
#include <QAction>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

class SuggestFieldTest : public ::testing::Test {
protected:
    QWidget window;
    QStringList values{QStringLiteral("Colt"), QStringLiteral("Glock"), QStringLiteral("Smith & Wesson")};
    ui::SuggestField* field = nullptr;
    QLineEdit* other = new QLineEdit;
    int before = 0;

    void SetUp() override
    {
        field = new ui::SuggestField(QStringLiteral("Make"), QStringLiteral("Type it in"),
                                     [this] { return services::Suggestions(values); });
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        layout->addWidget(other);
        layout->addStretch(1);
        window.resize(400, 700);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        other->setFocus();
        settle();
        before = ui::AppDropdownTracker::openCount();
    }
    void TearDown() override { settle(); }
    static void settle() { QCoreApplication::processEvents(); }
    QStringList shownRows() const
    {
        QStringList rows;
        if (QListView* list = field->list()) {
            for (int i = 0; i < list->model()->rowCount(); ++i)
                rows << list->model()->index(i, 0).data().toString();
        }
        return rows;
    }
};

TEST_F(SuggestFieldTest, focusOpensTheListAndTypingNarrowsClosesAndReopensIt)
{
    field->lineEdit()->setFocus();
    EXPECT_TRUE(field->isOpen());
    EXPECT_EQ(ui::AppDropdownTracker::openCount(), before + 1);
    EXPECT_EQ(shownRows(), (QStringList{QStringLiteral("Colt"), QStringLiteral("Glock"), QStringLiteral("Smith & Wesson")}));
    QTest::keyClicks(field->lineEdit(), QStringLiteral("gl"));
    EXPECT_EQ(shownRows(), QStringList{QStringLiteral("Glock")});
    QTest::keyClicks(field->lineEdit(), QStringLiteral("x"));
    EXPECT_FALSE(field->isOpen());
    QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
    EXPECT_TRUE(field->isOpen());
    // The exact value is not offered again, which leaves nothing to show.
    field->lineEdit()->setText(QStringLiteral("Glock"));
    EXPECT_FALSE(field->isOpen());
    settle();
    EXPECT_EQ(ui::AppDropdownTracker::openCount(), before);
}

TEST_F(SuggestFieldTest, aBoxWithNothingToOfferNeverOpens)
{
    values.clear();
    field->lineEdit()->setFocus();
    EXPECT_FALSE(field->isOpen());
    EXPECT_EQ(ui::AppDropdownTracker::openCount(), before);
}

TEST_F(SuggestFieldTest, pickingFillsTheBoxTellsTheOwnerAndLeavesTheBox)
{
    QSignalSpy picks(field, &ui::SuggestField::picked);
    field->lineEdit()->setFocus();
    QListView* list = field->list();
    ASSERT_TRUE(list);
    QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, list->visualRect(list->model()->index(1, 0)).center());
    EXPECT_EQ(field->text(), QStringLiteral("Glock"));
    EXPECT_EQ(field->lineEdit()->cursorPosition(), 5);
    ASSERT_EQ(picks.size(), 1);
    EXPECT_FALSE(field->lineEdit()->hasFocus());
    EXPECT_FALSE(field->isOpen());
}

TEST_F(SuggestFieldTest, theKeyboardMovesThroughTheListAndEnterPicks)
{
    field->lineEdit()->setFocus();
    QTest::keyClick(field->lineEdit(), Qt::Key_Down);
    QTest::keyClick(field->lineEdit(), Qt::Key_Down);
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(field->text(), QStringLiteral("Glock"));
    EXPECT_FALSE(field->isOpen());
    EXPECT_FALSE(field->lineEdit()->hasFocus());
    // Enter without a marked row leaves the box as it is.
    field->lineEdit()->setFocus();
    field->lineEdit()->clear();
    ASSERT_TRUE(field->isOpen());
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_FALSE(field->isOpen());
    EXPECT_FALSE(field->lineEdit()->hasFocus());
}

// Escape or Back closes the list and leaves the keyboard in the box, as on the desktop: the next
// key typed lands there and opens the list again. The count of open lists drops only after the
// key's event, so the page behind stands aside for it.
TEST_F(SuggestFieldTest, escapeOrBackClosesTheListKeepsTheBoxAndTheNextKeyOpensItAgain)
{
    const struct {
        const char* name;
        Qt::Key key;
        Qt::KeyboardModifiers modifiers;
    } backKeys[] = {{"Escape", Qt::Key_Escape, Qt::NoModifier}, {"Alt+Left", Qt::Key_Left, Qt::AltModifier}};
    for (const auto& back : backKeys) {
        field->lineEdit()->setFocus();
        QTest::keyClicks(field->lineEdit(), QStringLiteral("o"));
        ASSERT_TRUE(field->isOpen()) << back.name;
        QTest::keyClick(field->lineEdit(), back.key, back.modifiers);
        EXPECT_FALSE(field->isOpen()) << back.name;
        EXPECT_TRUE(field->lineEdit()->hasFocus()) << back.name;
        EXPECT_EQ(ui::AppDropdownTracker::openCount(), before + 1) << back.name;
        settle();
        EXPECT_EQ(ui::AppDropdownTracker::openCount(), before) << back.name;
        EXPECT_FALSE(field->isOpen()) << back.name << ": the list stays closed until a key is typed";

        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("c"));
        EXPECT_EQ(field->text(), QStringLiteral("oc")) << back.name;
        EXPECT_TRUE(field->isOpen()) << back.name;
        EXPECT_EQ(shownRows(), QStringList{QStringLiteral("Glock")}) << back.name;

        field->lineEdit()->clear();
        other->setFocus();
        settle();
    }
}

TEST_F(SuggestFieldTest, theClearButtonEmptiesTheBoxAndShowsOnlyWithText)
{
    QAction* clear = field->findChild<QAction*>(QStringLiteral("suggest-clear"));
    EXPECT_FALSE(clear->isVisible());
    field->lineEdit()->setFocus();
    QTest::keyClicks(field->lineEdit(), QStringLiteral("Co"));
    EXPECT_TRUE(clear->isVisible());
    clear->trigger();
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_FALSE(clear->isVisible());
    EXPECT_FALSE(field->lineEdit()->hasFocus());
}

TEST_F(SuggestFieldTest, aClickOutsideLeavesTheBoxWithOrWithoutAList)
{
    for (const bool withList : {true, false}) {
        if (!withList)
            values.clear();
        field->lineEdit()->setFocus();
        ASSERT_EQ(field->isOpen(), withList);
        QTest::mouseClick(window.windowHandle(), Qt::LeftButton, {}, QPoint(390, 690));
        EXPECT_FALSE(field->isOpen());
        EXPECT_FALSE(field->lineEdit()->hasFocus()) << withList;
        settle();
    }
}

TEST_F(SuggestFieldTest, theListIsAsHighAsItsRowsUpToAScrollingMaximum)
{
    struct Case {
        int count;
        int height;
    } cases[] = {{2, 96}, {8, 280}};
    for (const Case& c : cases) {
        values.clear();
        for (int i = 0; i < c.count; ++i)
            values << QStringLiteral("Value %1").arg(i);
        field->lineEdit()->setFocus();
        field->refreshOptions();
        ASSERT_TRUE(field->list());
        EXPECT_EQ(field->list()->height(), c.height) << c.count;
        other->setFocus();
        settle();
    }
}

TEST_F(SuggestFieldTest, removingAnOpenFieldGivesItsCountBack)
{
    field->lineEdit()->setFocus();
    ASSERT_EQ(ui::AppDropdownTracker::openCount(), before + 1);
    delete field;
    settle();
    EXPECT_EQ(ui::AppDropdownTracker::openCount(), before);
}

} // namespace

namespace {

// As many suggestions as the models of a large collection: more than the UI thread filters.
class LongSuggestionList : public ::testing::Test {
protected:
    QWidget window;
    QStringList values;
    services::Suggestions offered;
    ui::SuggestField* field = nullptr;
    QLineEdit* other = new QLineEdit;
    int before = 0;

    void SetUp() override
    {
        const QStringList heads{"Ar", "Be", "Ko", "Ze", "Mo", "Sa"};
        const QStringList ends{"", " Carbine", " Compact", " SBR", " Target"};
        for (int i = 0; i < 15'000; ++i)
            values << QStringLiteral("%1-%2%3").arg(heads[i % heads.size()]).arg(i / heads.size() + 1).arg(ends[i % ends.size()]);
        offered = services::Suggestions(values);
        ASSERT_GT(offered.size(), ui::SuggestField::filterHereLimit);
        field = new ui::SuggestField(QStringLiteral("Model"), QStringLiteral("Type it in"), [this] { return offered; });
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(field);
        layout->addWidget(other);
        layout->addStretch(1);
        window.resize(400, 700);
        window.show();
        window.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&window));
        other->setFocus();
        QCoreApplication::processEvents();
        before = ui::AppDropdownTracker::openCount();
    }
    void TearDown() override { QCoreApplication::processEvents(); }

    // Focuses the box and waits until its list shows every suggestion.
    void openList()
    {
        field->lineEdit()->setFocus();
        ASSERT_TRUE(QTest::qWaitFor([this] { return field->isOpen() && !field->isFiltering(); }, 60'000));
        ASSERT_EQ(field->options().size(), values.size());
    }
    // Waits until the answer to the last key is in the list.
    bool answered()
    {
        return QTest::qWaitFor([this] { return !field->isFiltering(); }, 60'000);
    }
    // Lets every filtering asked for end and its answer reach the field.
    void lateAnswersCame()
    {
        ui::SuggestField::filteringPool()->waitForDone();
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
    }
    // Leaves the box and empties it, as before a new case.
    void leaveAndEmpty()
    {
        other->setFocus();
        field->lineEdit()->clear();
        lateAnswersCame();
    }
    QStringList shownRows() const
    {
        QStringList rows;
        if (QListView* list = field->list()) {
            for (int i = 0; i < list->model()->rowCount(); ++i)
                rows << list->model()->index(i, 0).data().toString();
        }
        return rows;
    }
    // Queues the keys as the window system does while the UI thread is busy: all of them are
    // handled before anything a worker answers meanwhile.
    void queueKeys(const QString& text, std::initializer_list<Qt::Key> more = {})
    {
        for (const QChar c : text) {
            const int key = c.isDigit() ? Qt::Key_0 + (c.unicode() - '0') : Qt::Key_A + (c.toUpper().unicode() - 'A');
            QCoreApplication::postEvent(field->lineEdit(), new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, QString(c)));
        }
        for (const Qt::Key key : more)
            QCoreApplication::postEvent(field->lineEdit(), new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier));
    }
};

// The list of 15,000 makes only the rows it shows.
TEST_F(LongSuggestionList, theListMakesOnlyTheRowsInSight)
{
    openList();
    QListView* list = field->list();
    ASSERT_TRUE(list);
    EXPECT_EQ(list->model()->rowCount(), 15'000);
    EXPECT_EQ(list->height(), ui::SuggestField::listMaxHeight);
    const AskedRows* asked = countAskedRows(list);
    (void)list->grab();
    EXPECT_GT(asked->asked().size(), 0);
    EXPECT_LE(asked->asked().size(), ui::SuggestField::listMaxHeight / ui::SuggestField::rowHeight + 1);
}

// While a long list is being filtered (here: for as long as the test holds the worker), every
// key is in the box at once and the list goes on showing the last answer; the answer to the last
// key replaces it when it comes, and Enter then picks the row marked in it.
TEST_F(LongSuggestionList, aKeystrokeNeverWaitsForTheFiltering)
{
    openList();
    {
        HeldWorkerPool busy(ui::SuggestField::filteringPool());
        QTest::keyClicks(field->lineEdit(), QStringLiteral("ko1"));
        EXPECT_EQ(field->text(), QStringLiteral("ko1"));
        EXPECT_TRUE(field->isOpen());
        EXPECT_EQ(shownRows().size(), values.size());
    }
    ASSERT_TRUE(answered());
    const QStringList expected = services::filterSuggestions(values, QStringLiteral("ko1"));
    ASSERT_GE(expected.size(), 2);
    EXPECT_LT(expected.size(), values.size());
    EXPECT_EQ(shownRows(), expected);
    EXPECT_TRUE(field->isOpen());
    QTest::keyClick(field->lineEdit(), Qt::Key_Down);
    QTest::keyClick(field->lineEdit(), Qt::Key_Down);
    QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    EXPECT_EQ(field->text(), expected.at(1));
    EXPECT_FALSE(field->isOpen());
}

// An answer that a newer key overtook never shows, whether it was still waiting for the worker
// or already on its way back: the list changes once, to the answer for all the keys.
TEST_F(LongSuggestionList, anOvertakenAnswerNeverShows)
{
    enum class Overtaken { beforeTheWorkerTookIt, afterTheWorkerAnswered };
    for (const Overtaken overtaken : {Overtaken::beforeTheWorkerTookIt, Overtaken::afterTheWorkerAnswered}) {
        SCOPED_TRACE(int(overtaken));
        openList();
        QStringList shown;
        int changes = 0;
        const QMetaObject::Connection noting = QObject::connect(field->list()->model(), &QAbstractItemModel::modelReset, [&] {
            ++changes;
            shown = shownRows();
        });
        if (overtaken == Overtaken::beforeTheWorkerTookIt) {
            HeldWorkerPool busy(ui::SuggestField::filteringPool());
            QTest::keyClicks(field->lineEdit(), QStringLiteral("ar"));
        } else {
            // The answer to "a" is made and waits in the event queue while "r" is typed.
            HeldWorkerPool busy(ui::SuggestField::filteringPool());
            QTest::keyClick(field->lineEdit(), 'a');
            busy.release();
            ui::SuggestField::filteringPool()->waitForDone();
            QTest::keyClick(field->lineEdit(), 'r');
        }
        ASSERT_TRUE(answered());
        EXPECT_EQ(changes, 1);
        EXPECT_EQ(shown, services::filterSuggestions(values, QStringLiteral("ar")));
        QObject::disconnect(noting);
        leaveAndEmpty();
    }
}

// Keys typed before the answer to the keys before them (the machine is busy, or they were queued
// while the UI thread was) act on the list the user sees: Enter picks its marked row, Escape
// closes it and the box keeps the keyboard and what was typed, and the page behind hears no
// Escape while the list counts as open. The late answer opens nothing.
TEST_F(LongSuggestionList, keysBeforeTheAnswerActOnTheListShown)
{
    openList();
    {
        HeldWorkerPool busy(ui::SuggestField::filteringPool());
        QTest::keyClicks(field->lineEdit(), QStringLiteral("zq"));
        QTest::keyClick(field->lineEdit(), Qt::Key_Down);
        QTest::keyClick(field->lineEdit(), Qt::Key_Down);
        QTest::keyClick(field->lineEdit(), Qt::Key_Return);
        EXPECT_EQ(field->text(), values.at(1));
        EXPECT_FALSE(field->isOpen());
    }
    lateAnswersCame();
    EXPECT_FALSE(field->isOpen());
    EXPECT_EQ(field->text(), values.at(1));
    leaveAndEmpty();

    openList();
    {
        HeldWorkerPool busy(ui::SuggestField::filteringPool());
        queueKeys(QStringLiteral("xx"), {Qt::Key_Escape});
        QCoreApplication::sendPostedEvents(field->lineEdit());
        EXPECT_FALSE(field->isOpen());
        EXPECT_TRUE(field->lineEdit()->hasFocus());
        EXPECT_EQ(field->text(), QStringLiteral("xx"));
        EXPECT_EQ(ui::AppDropdownTracker::openCount(), before + 1);
    }
    lateAnswersCame();
    EXPECT_FALSE(field->isOpen());
    EXPECT_EQ(ui::AppDropdownTracker::openCount(), before);
}

} // namespace
