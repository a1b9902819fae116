#pragma once

#include "app/data/app_database.h"
#include "app/data/record.h"
#include "app/data/repository.h"
#include "app/models/item_kind.h"
#include "app/services/hidden_menu_values.h"
#include "app/services/suggestions_offered.h"
#include "app/ui/widgets/app_dropdown.h"

#include <QCoroTask>
#include <QHash>
#include <QList>
#include <QSet>
#include <QString>
#include <QStringList>

#include <optional>
#include <utility>
#include <vector>

// What the item form loads after it opens: learned suggestions with the heir details and the
// kind's own records, the values of choice-or-other menus, the hidden menu values, and the items
// an accessory can be linked to.
namespace ui {

// The relationship and contact last recorded with an heir's name.
struct HeirDetails {
    std::optional<QString> relationship;
    std::optional<QString> contact;
};

struct LearnedSuggestions {
    // Field key to its suggestion list.
    QHash<QString, QStringList> suggestions;
    // Heir name, trimmed and lower-cased, to its details.
    QHash<QString, HeirDetails> heirDetails;
};

struct FormSuggestions {
    services::HiddenMenuValues hidden;
    // Choice-or-other field key to the values used beyond its options.
    QHash<QString, QStringList> extraChoices;
    // For every autocomplete key but the model.
    LearnedSuggestions learned;
    // The learned suggestions ready to be filtered at each keystroke, by key.
    QHash<QString, services::Suggestions> offered;
    // The models of the form kind's records that are not deleted, for any make (for a kind
    // without one, any brand).
    services::ModelSuggestions models;
};

struct LinkTargets {
    QList<AppDropdownItem> items;
    // The values of the items (the empty text for an item without one).
    QSet<QString> values;
    // The title of a linked item that is not among the targets, with " (archived)" behind it.
    std::optional<QString> linkedTitle;
};

// Whether the form offers earlier entries for the field: a text field of one of the 22 keys.
bool hasAutocomplete(const models::FieldSpec& field);
// The keys whose suggestions come only from records of the form's own kind.
bool learnsFromOwnKindOnly(const QString& key);

// The suggestions of the keys, learned from the records of each kind (in kind order) and merged
// with the built-in ones, without the values the user hid for the form's kind.
LearnedSuggestions learnSuggestions(const models::ItemKind& formKind, const QStringList& keys,
                                    const std::vector<std::pair<const models::ItemKind*, data::RecordList>>& records,
                                    const services::HiddenMenuValues& hidden);

// Reads what learnSuggestions needs, the hidden values and the custom choice values. Only the
// columns the suggestions come from are read, kind by kind, walked and let go in one job of the
// database's worker, keeping each value once; the lists are sorted and made ready for filtering
// on a worker of their own, so that a collection of any size costs the UI thread nothing.
QCoro::Task<FormSuggestions> loadFormSuggestions(data::SharedDatabase database, const models::TableItemKind* kind);
// The active firearms, suppressors and bows as link entries, and the title of a current link
// outside them. The entries are made and sorted where the records are read, and the records let
// go there.
QCoro::Task<LinkTargets> loadLinkTargets(data::SharedDatabase database, std::optional<QString> currentLink);

} // namespace ui
