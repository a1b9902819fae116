#pragma once

#include "app/data/repository.h"
#include "app/models/item_kind.h"
#include "app/services/hidden_menu_values.h"

#include <QHash>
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

// The values of one field's menu, each with the rows that hold it.
struct FieldMenuValues {
    const models::FieldSpec* field = nullptr;
    // The built-in and entered values, without repeats, sorted by character code, each with where
    // it comes from and how many rows hold it. "Other" is never listed.
    std::vector<ListedMenuValue> listed;
    // Value, trimmed, to the places (in the rows given) of the rows holding it, in their order.
    QHash<QString, std::vector<int>> holders;
};

// What the menu editor lists for one kind: its rows, and per menu field its values. Made in one
// pass over the rows per field, so that it takes as long for 6,000 values as for 6.
struct KindMenuValues {
    data::RecordList rows;
    std::vector<FieldMenuValues> fields; // as menuFields gives them

    // The field's values; none when the field is not one of the kind's menu fields.
    const FieldMenuValues* field(const QString& fieldKey) const;
    // The rows whose field value, trimmed, equals the value, in their order.
    data::RecordList rowsHolding(const QString& fieldKey, const QString& value) const;
};

// The fields of the kind whose menus the editor lists, in catalogue order: the choice fields
// and the fields that learn their menu from earlier items.
std::vector<const models::FieldSpec*> menuFields(const models::ItemKind& kind);

// The values of the field's menu over the rows.
FieldMenuValues fieldMenuValues(const models::FieldSpec& field, const data::RecordList& rows);
// The values of every menu field of the kind over its rows, which it keeps.
KindMenuValues kindMenuValues(const models::ItemKind& kind, data::RecordList rows);

// The key of a tick: the field key, the unit separator and the value as listed.
QString menuTickKey(const QString& fieldKey, const QString& value);

// The hidden map with the ticked values of the kind taken off their menus; a key that does not
// split into exactly a field key and a value is skipped.
services::HiddenMenuValues hideTicked(const services::HiddenMenuValues& hidden, const QString& kindId,
                                      const QSet<QString>& ticked);

} // namespace ui
