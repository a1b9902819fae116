/*
 * Checks which chip is marked for a given value and chosen flag, and what the pick callback
 * receives on a click. Chips are found by object name, "type-chip-" and the option, or
 * "type-chip-none" for no value.
 */
#include "app/ui/kit/chip.h"
#include "app/ui/widgets/type_chips.h"

#include <gtest/gtest.h>

namespace {

QStringList checkedChips(const ui::TypeChips& chips)
{
    QStringList names;
    for (ui::Chip* chip : chips.findChildren<ui::Chip*>())
        if (chip->isChecked())
            names << chip->objectName();
    return names;
}

TEST(TypeChips, showTheChoiceOnlyOncePickedAndReportEveryPick)
{
    const QStringList options{"Rifle", "Pistol"};
    struct Case {
        std::optional<QString> value;
        bool chosen;
        QStringList checked;
    };
    // The flag decides first: "Rifle" without it marks nothing, while no value with it marks the
    // none chip.
    const Case cases[] = {
        {std::nullopt, false, {}},
        {std::nullopt, true, {"type-chip-none"}},
        {"Rifle", false, {}},
        {"Rifle", true, {"type-chip-Rifle"}},
    };
    for (const Case& c : cases) {
        ui::TypeChips chips(options, c.value, c.chosen, {});
        EXPECT_EQ(checkedChips(chips), c.checked) << c.value.value_or("none").toStdString() << c.chosen;
    }

    QList<std::optional<QString>> picks;
    ui::TypeChips chips(options, "Rifle", true, [&](std::optional<QString> v) { picks << v; });
    // Rifle is already the marked chip, and clicking it is still reported.
    chips.findChild<ui::Chip*>("type-chip-Rifle")->click();
    chips.findChild<ui::Chip*>("type-chip-none")->click();
    EXPECT_EQ(picks, (QList<std::optional<QString>>{"Rifle", std::nullopt}));
}

} // namespace
