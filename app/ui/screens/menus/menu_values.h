#pragma once

#include "app/data/repository.h"
#include "app/models/item_kind.h"
#include "app/services/hidden_menu_values.h"

#include <QSet>
#include <QString>

#include <vector>

namespace ui {

// One value listed for a field's menu in the menu editor.
struct ListedMenuValue {
    QString value;
    bool builtIn;  // among the field's options or built-in suggestions
    int itemCount; // rows whose value, trimmed, equals it

    bool operator==(const ListedMenuValue&) const = default;
};

// The fields of the kind whose menus the editor lists, in catalogue order: the choice fields
// and the fields that learn their menu from earlier items.
std::vector<const models::FieldSpec*> menuFields(const models::ItemKind& kind);

// The built-in and entered values of the field, without repeats, sorted by character code, each
// with where it comes from and how many rows hold it. "Other" is never listed.
std::vector<ListedMenuValue> listedMenuValues(const models::FieldSpec& field, const data::RecordList& rows);

// The rows whose field value, trimmed, equals the value, in their order.
data::RecordList rowsHolding(const data::RecordList& rows, const QString& fieldKey, const QString& value);

// The key of a tick: the field key, the unit separator and the value as listed.
QString menuTickKey(const QString& fieldKey, const QString& value);

// The hidden map with the ticked values of the kind taken off their menus; a key that does not
// split into exactly a field key and a value is skipped.
services::HiddenMenuValues hideTicked(const services::HiddenMenuValues& hidden, const QString& kindId,
                                      const QSet<QString>& ticked);

} // namespace ui
