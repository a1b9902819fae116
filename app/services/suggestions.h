#pragma once

#include "app/data/repository.h"
#include "app/models/field_definition.h"
#include "app/models/item_kind.h"
#include "app/services/hidden_menu_values.h"

#include <QString>
#include <QStringList>

#include <optional>

// The values offered while the user fills in an item: built-in and learned suggestions, their
// filtering while typing, models for a make, and the menus of choice-or-other fields. Lists
// offered to the user are trimmed, free of repeats ignoring case (the first written form wins)
// and in natural order.
namespace services {

// The built-in suggestions of a field key (calibres, nock types); empty for other keys.
QStringList builtInSuggestions(const QString& key);
// The learned values followed by the built-in ones, trimmed, blanks dropped, repeats ignoring
// case dropped (the first written form wins); order of first appearance.
QStringList mergeSuggestions(const QStringList& learned, const QStringList& builtIn = {});
// mergeSuggestions in natural order.
QStringList sortedSuggestions(const QStringList& learned, const QStringList& builtIn = {});
// The values that match what was typed: those starting with it first, then those containing it,
// comparing without case, blanks, "." and "-"; a value equal to the typed text is left out.
QStringList filterSuggestions(const QStringList& values, const QString& typed);
// The models of the records, those of the given make first, each once.
QStringList modelSuggestions(const data::RecordList& rows, const QString& make,
                             const QString& makeKey = QStringLiteral("make"));
// The values that records not deleted hold in the field and that are none of its options.
QStringList customChoiceValues(const models::FieldSpec& field, const data::RecordList& rows);
// The menu of a choice-or-other field without its "Other" entry: options, extra values and the
// current value, without "Other", blanks and exact repeats; in natural order except for the
// grading standard, whose options keep their order.
QStringList choiceOrOtherOptions(const models::FieldSpec& field, const QStringList& extra,
                                 const std::optional<QString>& current = std::nullopt);
// The menu values of a kind's field over its records, without the values the user hid. Throws
// StateError for a key the kind does not have.
QStringList choiceMenuValues(const models::ItemKind& kind, const QString& fieldKey, const data::RecordList& rows,
                             const HiddenMenuValues& hidden);

} // namespace services
