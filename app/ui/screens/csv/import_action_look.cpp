/*
 * Maps each import action to what the user sees, an icon, a colour and a label, and to a fixed
 * name for use in object names. The functions hold no state; the look reads the current theme at
 * each call, so a look that is kept doesn't follow a later theme change.
 */
#include "app/ui/screens/csv/import_action_look.h"

#include "app/ui/kit/theme.h"

namespace ui {

using services::csv::ImportAction;

ImportActionLook importActionLook(ImportAction action)
{
    const ColorScheme& scheme = currentTheme().scheme;
    const QColor muted = scheme.onSurfaceVariant;
    switch (action) {
    case ImportAction::create:
        return {Icon::addCircleOutline, scheme.primary, QStringLiteral("New")};
    case ImportAction::update:
        // A theme may leave the tertiary colour unset, which makes it an invalid QColor; the
        // secondary colour then stands in.
        return {Icon::edit, scheme.tertiary.isValid() ? scheme.tertiary : scheme.secondary, QStringLiteral("Update")};
    case ImportAction::unchanged:
        return {Icon::checkCircleOutline, muted, QStringLiteral("Unchanged")};
    case ImportAction::duplicate:
        return {Icon::fileCopy, muted, QStringLiteral("Duplicate - skipped")};
    case ImportAction::skipped:
        return {Icon::functions, muted, QStringLiteral("Skipped")};
    case ImportAction::error:
        return {Icon::errorOutline, scheme.error, QStringLiteral("Error - skipped")};
    case ImportAction::blank:
        break;
    }
    // Blank rows leave the switch by break and end here, as would a value outside the enum, so the
    // function returns a look on every path.
    return {Icon::checkBoxOutlineBlank, muted, QStringLiteral("Blank rows")};
}

QString importChipLabel(ImportAction action)
{
    // Only the chip's text differs from the row's label here; the other actions use one label for
    // both.
    if (action == ImportAction::skipped)
        return QStringLiteral("Skipped (totals)");
    return importActionLook(action).label;
}

QString importActionName(ImportAction action)
{
    switch (action) {
    case ImportAction::create:
        return QStringLiteral("create");
    case ImportAction::update:
        return QStringLiteral("update");
    case ImportAction::unchanged:
        return QStringLiteral("unchanged");
    case ImportAction::duplicate:
        return QStringLiteral("duplicate");
    case ImportAction::skipped:
        return QStringLiteral("skipped");
    case ImportAction::error:
        return QStringLiteral("error");
    case ImportAction::blank:
        break;
    }
    return QStringLiteral("blank");
}

} // namespace ui
