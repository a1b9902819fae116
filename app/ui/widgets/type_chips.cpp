/*
 * Lays out a chip for no type and then one per option, and reports picks through a callback
 * instead of keeping a selection of its own. The checked look is set when the widget is built.
 */
#include "app/ui/widgets/type_chips.h"

#include "app/ui/kit/chip.h"
#include "app/ui/widgets/flow_layout.h"

namespace ui {

TypeChips::TypeChips(const QStringList& options, std::optional<QString> value, bool chosen,
                     std::function<void(std::optional<QString>)> onPicked, QWidget* parent)
    : QWidget(parent)
{
    auto* flow = new FlowLayout(this);
    auto add = [&](const QString& label, const QString& key, std::optional<QString> chipValue) {
        auto* chip = new Chip(label);
        chip->setObjectName(QStringLiteral("type-chip-") + key);
        // Two empty optionals compare equal, so "No type" is checked when chosen is true and value
        // is none; with chosen false every chip stays unchecked.
        chip->setChecked(chosen && value == chipValue);
        connect(chip, &Chip::clicked, this, [chip, chipValue, onPicked, checked = chip->isChecked()] {
            // The host redraws the chips from what it keeps; until then a chip keeps its look.
            chip->setChecked(checked);
            if (onPicked)
                onPicked(chipValue);
        });
        flow->addWidget(chip);
    };
    add(QStringLiteral("No type"), QStringLiteral("none"), std::nullopt);
    for (const QString& option : options)
        add(option, option, option);
}

} // namespace ui
