#pragma once

#include "app/services/csv/import_plan.h"
#include "app/ui/kit/icons.h"

#include <QColor>
#include <QString>

#include <array>

namespace ui {

// How the import preview shows one action: its icon, colour and label.
struct ImportActionLook {
    Icon icon;
    QColor color;
    QString label;
};

// Every action in the order the preview's chips list them.
inline constexpr std::array<services::csv::ImportAction, 7> kImportActionsInChipOrder = {
    services::csv::ImportAction::create,    services::csv::ImportAction::update,
    services::csv::ImportAction::unchanged, services::csv::ImportAction::duplicate,
    services::csv::ImportAction::skipped,   services::csv::ImportAction::error,
    services::csv::ImportAction::blank,
};

// The look of the action in the theme now in force.
ImportActionLook importActionLook(services::csv::ImportAction action);
// The label of the action's filter chip.
QString importChipLabel(services::csv::ImportAction action);
// The action's name in object names ("create", "update", ...).
QString importActionName(services::csv::ImportAction action);

} // namespace ui
