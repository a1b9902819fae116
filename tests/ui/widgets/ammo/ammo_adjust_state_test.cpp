/*
 * Checks the adjust logic without a window or a database: the preview sentence, when saving is
 * allowed, the starting amount and what a mode switch does to it. AmmoAdjustState holds the
 * current count, the mode, the amount as text and a saving flag, and derives its answers from
 * them. Most tests run a table of cases and print the case with a failure.
 */
#include "app/ui/widgets/ammo/ammo_adjust_state.h"

#include <gtest/gtest.h>

namespace {

using ui::AmmoAdjustMode;
using ui::AmmoAdjustState;

TEST(AmmoAdjustPreview, showsTheArithmeticWithGroupedDigitsAndTheRightSigns)
{
    // An empty amount stands for a field without a usable number and shows as a question mark,
    // also in the result. Subtracting stops at zero, so 1,200 minus 1,500 gives 0 and not -300.
    struct Case {
        qint64 current;
        AmmoAdjustMode mode;
        std::optional<qint64> amount;
        QString expected;
    } cases[] = {
        {1200, AmmoAdjustMode::add, 50, QStringLiteral("1,200 + 50 = 1,250")},
        {1200, AmmoAdjustMode::subtract, 1500, QStringLiteral("1,200 \u2212 1,500 = 0")},
        {1200, AmmoAdjustMode::set, 300, QStringLiteral("1,200 \u2192 300")},
        {0, AmmoAdjustMode::add, 5, QStringLiteral("0 + 5 = 5")},
        {3, AmmoAdjustMode::subtract, 10, QStringLiteral("3 \u2212 10 = 0")},
        {1200, AmmoAdjustMode::add, std::nullopt, QStringLiteral("1,200 + ? = ?")},
        {1200, AmmoAdjustMode::subtract, std::nullopt, QStringLiteral("1,200 \u2212 ? = ?")},
        {1200, AmmoAdjustMode::set, std::nullopt, QStringLiteral("1,200 \u2192 ?")},
        {999, AmmoAdjustMode::set, 1234567, QStringLiteral("999 \u2192 1,234,567")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ui::ammoAdjustPreview(c.current, c.mode, c.amount), c.expected) << c.expected.toStdString();
}

TEST(AmmoAdjustState, canSaveOnlyWithAnAmountThatChangesTheCountAndNoSaveRunning)
{
    // What counts is whether the result differs from the count. Subtracting 4 from 0 stays at 0
    // and cannot be saved, while subtracting 10 from 3 ends at 0 and can. " 1,000 " is read as
    // 1000, but "1x" is refused as a whole and not read as 1. The last row repeats the first with
    // a save running, which alone turns the answer to false.
    struct Case {
        const char* name;
        qint64 current;
        AmmoAdjustMode mode;
        QString text;
        bool saving;
        bool expected;
    } cases[] = {
        {"add 5", 10, AmmoAdjustMode::add, "5", false, true},
        {"add 0", 10, AmmoAdjustMode::add, "0", false, false},
        {"subtract 0", 10, AmmoAdjustMode::subtract, "0", false, false},
        {"subtract from 0", 0, AmmoAdjustMode::subtract, "4", false, false},
        {"subtract beyond the count", 3, AmmoAdjustMode::subtract, "10", false, true},
        {"set to the count", 10, AmmoAdjustMode::set, "10", false, false},
        {"set to another count", 10, AmmoAdjustMode::set, "11", false, true},
        {"empty", 10, AmmoAdjustMode::add, "", false, false},
        {"commas and blanks", 10, AmmoAdjustMode::add, " 1,000 ", false, true},
        {"not a number", 10, AmmoAdjustMode::add, "1x", false, false},
        {"while saving", 10, AmmoAdjustMode::add, "5", true, false},
    };
    for (const Case& c : cases) {
        AmmoAdjustState state(c.current, c.mode);
        state.setAmountText(c.text);
        state.setSaving(c.saving);
        EXPECT_EQ(state.canSave(), c.expected) << c.name;
    }
}

TEST(AmmoAdjustState, startsWithTheCountInSetModeAndTheInitialAmountAboveAll)
{
    // A given initial amount wins in set mode too: 50 is shown and not the count, 1200.
    struct Case {
        AmmoAdjustMode mode;
        std::optional<qint64> initial;
        QString expected;
    } cases[] = {
        {AmmoAdjustMode::set, std::nullopt, QStringLiteral("1200")},
        {AmmoAdjustMode::add, std::nullopt, QString()},
        {AmmoAdjustMode::subtract, std::nullopt, QString()},
        {AmmoAdjustMode::add, 50, QStringLiteral("50")},
        {AmmoAdjustMode::set, 50, QStringLiteral("50")},
    };
    for (const Case& c : cases)
        EXPECT_EQ(AmmoAdjustState(1200, c.mode, c.initial).amountText(), c.expected) << int(c.mode);
}

TEST(AmmoAdjustState, switchingModesKeepsFillsOrEmptiesTheAmount)
{
    AmmoAdjustState state(1200, AmmoAdjustMode::add);
    state.setAmountText(QStringLiteral("25"));
    EXPECT_TRUE(state.setMode(AmmoAdjustMode::subtract));
    EXPECT_EQ(state.amountText(), QStringLiteral("25"));
    EXPECT_TRUE(state.setMode(AmmoAdjustMode::set));
    EXPECT_EQ(state.amountText(), QStringLiteral("1200"));
    state.setAmountText(QStringLiteral("300"));
    // Choosing the mode already active returns false and leaves the typed 300 alone; refilling it
    // with 1200 here would lose the user's input.
    EXPECT_FALSE(state.setMode(AmmoAdjustMode::set));
    EXPECT_EQ(state.amountText(), QStringLiteral("300"));
    EXPECT_TRUE(state.setMode(AmmoAdjustMode::add));
    EXPECT_EQ(state.amountText(), QString());
    EXPECT_EQ(state.mode(), AmmoAdjustMode::add);
}

TEST(AmmoAdjustState, warnsBelowZeroOnlyWhenSubtractingMoreThanTheCount)
{
    AmmoAdjustState state(3, AmmoAdjustMode::subtract);
    // Taking 3 from 3 reaches zero exactly and is no reason to warn.
    state.setAmountText(QStringLiteral("3"));
    EXPECT_FALSE(state.goesBelowZero());
    state.setAmountText(QStringLiteral("10"));
    EXPECT_TRUE(state.goesBelowZero());
    // The result is held at 0, so the warning cannot be derived from it; the amount has to be
    // compared with the count.
    EXPECT_EQ(state.result(), 0);
    state.setMode(AmmoAdjustMode::add);
    state.setAmountText(QStringLiteral("10"));
    EXPECT_FALSE(state.goesBelowZero());
}

} // namespace
