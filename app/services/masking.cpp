/*
 * Copies records for showing elsewhere with the serial-like texts cut down to a short tail; which
 * keys count comes from the field catalogues, and the record given stays as it was.
 */
#include "app/services/masking.h"

#include "app/models/item_kind.h"

namespace services {

namespace {

const QString kMask = QStringLiteral("****");
constexpr qsizetype kVisibleTail = 4;

QString masked(const QString& text)
{
    const QString trimmed = text.trimmed();
    if (trimmed.isEmpty())
        return trimmed;
    // A text this short would be shown whole by its own tail, so nothing of it remains: "1234"
    // gives "****", "12345" gives "****2345".
    if (trimmed.size() <= kVisibleTail)
        return kMask;
    return kMask + trimmed.right(kVisibleTail);
}

} // namespace

const QStringList& maskedKeys()
{
    // Gathered once, at the first call; a key used by several kinds is listed once.
    static const QStringList keys = [] {
        QStringList found;
        for (const models::TableItemKind* kind : models::allKinds()) {
            for (const models::FieldSpec* field : kind->fields()) {
                if (field->masked && !found.contains(field->key))
                    found.append(field->key);
            }
        }
        return found;
    }();
    return keys;
}

data::Record maskRow(const data::Record& record)
{
    data::Record copy;
    for (const auto& [key, value] : record) {
        if (value.isText() && maskedKeys().contains(key))
            copy.set(key, masked(*value.text()));
        else
            copy.set(key, value);
    }
    return copy;
}

} // namespace services
