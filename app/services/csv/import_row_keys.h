#pragma once

#include "app/data/record.h"
#include "app/models/field_catalogue.h"

#include <QString>
#include <QStringList>
#include <QStringView>

#include <vector>

namespace models {
class ItemKind;
}

// The texts that tell an import's rows and records apart: the natural key, what makes two records
// the same item, and the row key, every column as the file writes it. Each part of a key is
// trimmed and in lower case.
namespace services::csv {

inline const QString kSerialNumber = QStringLiteral("serialNumber");
// What a masked number begins with.
inline const QString kMaskPrefix = QStringLiteral("****");

// The fields of an ammunition lot's description, in key order.
inline const QStringList kLotKeyFields{
    "caliber", "brand",      "load",       "grain",     "packaging",  "lotNumber",   "notes",    "lotType",  "model",
    "spine",   "arrowLength", "headType", "shellLength", "shotLoadType", "shotSize", "shotWeightOz", "slugType",
};

// Ammunition is keyed by its lot's description.
bool isAmmo(const models::ItemKind& kind);

// Appends the text trimmed and in lower case: the form every part of a key takes.
void appendKeyPart(QString& key, QStringView text);
void appendKeyPart(QString& key, const data::Value& value);

// formatCell of the value, appended trimmed and in lower case; a plain text without copies.
void appendCellKeyPart(QString& key, const models::FieldSpec& field, const data::Value& value);

// Where the parts of a kind's natural key sit in its CSV fields (-1: not a field).
struct KeyLayout {
    int serial = -1;
    std::vector<int> lotFields;
};

KeyLayout keyLayout(const models::FieldList& fields);

// The natural key (naturalKey's rules) into key, cleared first. valueOf(key, position) gives the
// record's value of a field key, position being its place in fields (-1 when it is none).
template <class ValueOf>
void buildNaturalKey(QString& key, bool ammo, const models::FieldList& fields, const KeyLayout& layout,
                     const ValueOf& valueOf)
{
    key.clear();
    key += QStringLiteral("sn:");
    appendKeyPart(key, valueOf(kSerialNumber, layout.serial));
    if (key.size() > 3 && !QStringView(key).mid(3).startsWith(kMaskPrefix))
        return;
    key.clear();
    if (!ammo) {
        key += QStringLiteral("all:");
        for (int i = 0; i < int(fields.size()); ++i) {
            if (i > 0)
                key += u'|';
            appendCellKeyPart(key, *fields[size_t(i)], valueOf(fields[size_t(i)]->key, i));
        }
        return;
    }
    key += QStringLiteral("ammo:");
    for (int i = 0; i < int(kLotKeyFields.size()); ++i) {
        if (i > 0)
            key += u'|';
        appendKeyPart(key, valueOf(kLotKeyFields[i], layout.lotFields[size_t(i)]));
    }
}

// "all:" and every column's written text. valueAt(position) gives the value of fields[position].
template <class ValueAt>
void buildRowKey(QString& key, const models::FieldList& fields, const ValueAt& valueAt)
{
    key.clear();
    key += QStringLiteral("all:");
    for (int i = 0; i < int(fields.size()); ++i) {
        if (i > 0)
            key += u'|';
        appendCellKeyPart(key, *fields[size_t(i)], valueAt(i));
    }
}

} // namespace services::csv
