/*
 * Types into a date field with simulated keys and checks the text it shows, the message it gives
 * and the dates it reports. The fixture collects the reports in a list, with an empty optional
 * standing for no date. Later tests open the dialog through the navigator, change the day there
 * and check that it comes back to the field only when confirmed. A test calls make() first,
 * because the field does not exist before that.
 */
#include "app/ui/widgets/date_field.h"

#include "app/ui/shell/navigator.h"
#include "app/ui/widgets/typed_date.h"
#include "app/ui/widgets/typed_date_dialog.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTest>
#include <QAction>
#include <QVBoxLayout>
#include <gtest/gtest.h>

namespace {

// A date field on a page of a shown navigator, with a second box to move the focus to.
class DateTextFieldTest : public ::testing::Test {
protected:
    QWidget* page = new QWidget;
    // Declared after the page, because members are initialised in order and the navigator is built
    // from it.
    ui::Navigator navigator{page};
    ui::DateTextField* field = nullptr;
    QLineEdit* other = new QLineEdit;
    std::vector<std::optional<QDateTime>> reports;

    // Call it once per test, since it gives the page its only layout. The signal is connected
    // after construction, so the reports hold only what happens after the initial value. The
    // window must be active before the focus is set, or the focus changes the tests rely on would
    // not arrive.
    void make(const std::optional<QDateTime>& value, bool required = false,
              const std::optional<QDateTime>& first = std::nullopt, const std::optional<QDateTime>& last = std::nullopt)
    {
        field = new ui::DateTextField(QStringLiteral("Purchase date"), value, required, first, last);
        auto* layout = new QVBoxLayout(page);
        layout->addWidget(field);
        layout->addWidget(other);
        QObject::connect(field, &ui::DateTextField::dateChanged, [this](const auto& date) { reports.push_back(date); });
        navigator.resize(600, 700);
        navigator.show();
        navigator.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&navigator));
        field->lineEdit()->setFocus();
    }
    QAction* clearButton() const { return field->findChild<QAction*>(QStringLiteral("date-clear")); }
    // Looked up anew at each call, because the dialog comes and goes; null while none is open.
    ui::TypedDateDialog* dialog() const { return navigator.findChild<ui::TypedDateDialog*>(); }
};

TEST_F(DateTextFieldTest, typedDigitsAreShapedAndReportedAtNoon)
{
    make(std::nullopt);
    QTest::keyClicks(field->lineEdit(), QStringLiteral("02292024"));
    EXPECT_EQ(field->text(), QStringLiteral("02/29/2024"));
    ASSERT_FALSE(reports.empty());
    ASSERT_TRUE(reports.back());
    EXPECT_EQ(*reports.back(), QDateTime(QDate(2024, 2, 29), QTime(12, 0)));
    EXPECT_FALSE(field->errorText());
}

TEST_F(DateTextFieldTest, anImpossibleDaySaysSoAtOnceAndReportsNone)
{
    make(std::nullopt);
    QTest::keyClicks(field->lineEdit(), QStringLiteral("02302024"));
    EXPECT_EQ(field->errorText(), ui::notRealDateMessage());
    ASSERT_FALSE(reports.empty());
    EXPECT_FALSE(reports.back());
}

TEST_F(DateTextFieldTest, anUnfinishedDateWaitsForTheFocusToLeave)
{
    make(std::nullopt);
    // Three digits give 12/3: the slash is put in after the month, and the unfinished day brings
    // no message while the focus stays.
    QTest::keyClicks(field->lineEdit(), QStringLiteral("123"));
    EXPECT_EQ(field->text(), QStringLiteral("12/3"));
    EXPECT_FALSE(field->errorText());
    other->setFocus();
    EXPECT_EQ(field->errorText(), QStringLiteral("Enter the full date as MM/DD/YYYY or MMDDYYYY"));
}

TEST_F(DateTextFieldTest, clearEmptiesTheTextRemovesTheMessageAndReportsNone)
{
    make(ui::atLocalNoon(QDate(2020, 6, 1)));
    // Takes the last digit off, which leaves an unfinished date, so moving the focus away brings
    // up the message that clearing must remove.
    QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
    other->setFocus();
    ASSERT_TRUE(field->errorText());
    ASSERT_TRUE(clearButton()->isVisible());
    clearButton()->trigger();
    EXPECT_TRUE(field->text().isEmpty());
    EXPECT_FALSE(clearButton()->isVisible());
    EXPECT_FALSE(field->errorText());
    ASSERT_FALSE(reports.empty());
    EXPECT_FALSE(reports.back());
}

TEST_F(DateTextFieldTest, aValueOfTheSameDayLeavesTheTextAloneAnotherDayReplacesIt)
{
    make(std::nullopt);
    QTest::keyClicks(field->lineEdit(), QStringLiteral("03072021"));
    // Same day at another hour: only the day is compared, so the typed text stays.
    field->setValue(QDateTime(QDate(2021, 3, 7), QTime(8, 30)));
    EXPECT_EQ(field->text(), QStringLiteral("03/07/2021"));
    QTest::keyClick(field->lineEdit(), Qt::Key_Backspace);
    // The cut text 03/07/202 is no date, so an empty value agrees with it. If the field rewrote
    // its text here, an owner that passes reports back would wipe out half-typed dates.
    field->setValue(std::nullopt); // what the field just reported
    EXPECT_EQ(field->text(), QStringLiteral("03/07/202"));
    field->setValue(ui::atLocalNoon(QDate(1999, 12, 24)));
    EXPECT_EQ(field->text(), QStringLiteral("12/24/1999"));
}

TEST_F(DateTextFieldTest, validationNamesARequiredEmptyFieldAndJudgesTheRest)
{
    make(std::nullopt, true);
    EXPECT_EQ(field->validate(), QStringLiteral("Purchase date is required"));
    // One day before the earliest year allowed; the upper limit moves with the current year, so
    // the expected text is computed.
    QTest::keyClicks(field->lineEdit(), QStringLiteral("12/31/1799"));
    EXPECT_EQ(field->validate(),
              QStringLiteral("Use a date from 1800 to %1").arg(QDate::currentDate().year() + 1));
}

TEST_F(DateTextFieldTest, aDayConfirmedInTheDialogIsShownAndReportedAtNoon)
{
    make(std::nullopt);
    QTest::keyClick(field->lineEdit(), Qt::Key_F4);
    ASSERT_TRUE(QTest::qWaitFor([this] { return dialog() != nullptr; }));
    dialog()->findChild<QPushButton*>(QStringLiteral("date-dialog-ok"))->click();
    EXPECT_EQ(dialog()->errorText(), ui::notRealDateMessage()); // nothing typed: the dialog stays
    QTest::keyClicks(dialog()->lineEdit(), QStringLiteral("07042019"));
    EXPECT_EQ(dialog()->calendar()->selectedDate(), QDate(2019, 7, 4));
    dialog()->calendar()->setSelectedDate(QDate(2019, 7, 9));
    // Setting the date from code does not emit clicked, so the signal a mouse click would cause is
    // sent by hand.
    emit dialog()->calendar()->clicked(QDate(2019, 7, 9));
    EXPECT_EQ(dialog()->lineEdit()->text(), QStringLiteral("07/09/2019"));
    QTest::keyClick(dialog()->lineEdit(), Qt::Key_Return);
    // The confirmed day may reach the field only after the key event, hence the wait.
    ASSERT_TRUE(QTest::qWaitFor([this] { return field->text() == QStringLiteral("07/09/2019"); }));
    ASSERT_FALSE(reports.empty());
    EXPECT_EQ(*reports.back(), QDateTime(QDate(2019, 7, 9), QTime(12, 0)));
}

TEST_F(DateTextFieldTest, theDialogOpensOnTodayForADayOutsideTheBounds)
{
    // No bounds are passed, yet 1750 is outside the range the calendar offers: the text keeps the
    // day while the calendar falls back to today. Escape then leaves both the field and the
    // reports untouched.
    make(ui::atLocalNoon(QDate(1750, 2, 3)));
    field->pickFromCalendar();
    ASSERT_TRUE(QTest::qWaitFor([this] { return dialog() != nullptr; }));
    EXPECT_EQ(dialog()->lineEdit()->text(), QStringLiteral("02/03/1750"));
    EXPECT_EQ(dialog()->calendar()->selectedDate(), QDate::currentDate());
    QTest::keyClick(dialog()->lineEdit(), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([this] { return dialog() == nullptr; }));
    EXPECT_EQ(field->text(), QStringLiteral("02/03/1750"));
    EXPECT_TRUE(reports.empty());
}

} // namespace
