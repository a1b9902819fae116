/*
 * Checks a reason both ways: a starting value sets the chips and the text field, and clicks and
 * typing come back through changed(). A reason without a chip of its own belongs to Other, with
 * its text in the field.
 */
#include "app/ui/kit/chip.h"
#include "app/ui/widgets/reason_chips.h"

#include <QLineEdit>
#include <QSignalSpy>
#include <gtest/gtest.h>

namespace {

struct StartCase {
    std::optional<QString> value;
    QString checkedChip; // empty: none
    bool fieldShown;
    QString fieldText;
};

class ReasonChipsStart : public ::testing::TestWithParam<StartCase> {};

TEST_P(ReasonChipsStart, showsTheGivenReason)
{
    const StartCase& c = GetParam();
    ui::ReasonChips chips(c.value);
    QStringList checked;
    for (ui::Chip* chip : chips.findChildren<ui::Chip*>())
        if (chip->isChecked())
            checked << chip->objectName();
    // Comparing the whole list also catches a second chip left checked.
    EXPECT_EQ(checked, c.checkedChip.isEmpty() ? QStringList{} : QStringList{c.checkedChip});
    // The chips are never shown, so isVisible() would be false in each case; isHidden() tells the
    // field's own setting.
    EXPECT_EQ(!chips.otherField()->isHidden(), c.fieldShown);
    EXPECT_EQ(chips.otherField()->text(), c.fieldText);
}

INSTANTIATE_TEST_SUITE_P(Values, ReasonChipsStart,
                         ::testing::Values(StartCase{std::nullopt, "", false, ""},
                                           StartCase{"Stolen", "reason-Stolen", false, ""},
                                           StartCase{"Pawned", "reason-Other", true, "Pawned"},
                                           StartCase{"Other", "reason-Other", true, ""}));

TEST(ReasonChips, reportsReasonsOtherTextsAndNone)
{
    ui::ReasonChips chips(std::nullopt);
    QList<std::optional<QString>> reported;
    QObject::connect(&chips, &ui::ReasonChips::changed, [&](const std::optional<QString>& r) { reported << r; });
    auto chip = [&](const QString& name) { return chips.findChild<ui::Chip*>(name); };

    chip("reason-Sold")->click();
    chip("reason-Sold")->click();
    chip("reason-Other")->click();
    chips.otherField()->setText("  Pawned ");
    // setText() and clear() do not emit textEdited, which Qt keeps for the user's typing, so the
    // test emits it.
    emit chips.otherField()->textEdited(chips.otherField()->text());
    chips.otherField()->clear();
    emit chips.otherField()->textEdited(QString());
    chip("reason-Other")->click();
    // A second click on Sold clears it, "  Pawned " is reported trimmed, and an emptied field
    // falls back to "Other".
    const QList<std::optional<QString>> expected{"Sold", std::nullopt, "Other", "Pawned", "Other", std::nullopt};
    EXPECT_EQ(reported, expected);
    EXPECT_FALSE(chip("reason-Other")->isChecked());
}

} // namespace
