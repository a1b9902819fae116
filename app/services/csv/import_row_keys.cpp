/*
 * Builds the texts by which rows and stored records are compared. The part helpers append one
 * normalised value each to a key the caller owns, and the templates in the header add prefixes and
 * separators around them. A null value adds nothing, so its place between separators stays empty
 * and later parts do not shift.
 */
#include "app/services/csv/import_row_keys.h"

#include "app/models/item_kind.h"
#include "app/services/csv/cell_format.h"
#include "app/services/csv/csv_codec.h"
#include "app/services/csv/import_planning.h"

namespace services::csv {

namespace {

using data::Value;
using models::FieldSpec;

bool isWrittenAsText(models::FieldType type)
{
    switch (type) {
    case models::FieldType::integer:
    case models::FieldType::year:
    case models::FieldType::money:
    case models::FieldType::date:
    case models::FieldType::boolean:
        return false;
    default:
        return true;
    }
}

int positionOf(const models::FieldList& fields, const QString& key)
{
    for (int i = 0; i < int(fields.size()); ++i) {
        if (fields[size_t(i)]->key == key)
            return i;
    }
    return -1;
}

} // namespace

bool isAmmo(const models::ItemKind& kind)
{
    return kind.id() == models::ammoKind().id();
}

// Appends the text trimmed and in lower case: the form every part of a key takes.
void appendKeyPart(QString& key, QStringView text)
{
    // The text must not be a view into key: appending can move key's buffer, and the part is read
    // again below.
    const QStringView part = text.trimmed();
    const qsizetype start = key.size();
    key += part;
    QChar* at = key.data() + start;
    QChar* const end = key.data() + key.size();
    for (; at != end; ++at) {
        const char16_t c = at->unicode();
        if (c >= 0x80) {
            // Case mapping beyond ASCII may change the length: the library does it.
            const QString lowered = part.toString().toLower();
            // Takes back the whole part, including letters already lowered, and leaves earlier
            // parts of the key alone.
            key.truncate(start);
            key += lowered;
            return;
        }
        if (c >= u'A' && c <= u'Z')
            *at = QChar(c + (u'a' - u'A'));
    }
}

void appendKeyPart(QString& key, const Value& value)
{
    if (const std::optional<QString> text = value.text())
        appendKeyPart(key, QStringView(*text));
    else if (!value.isNull())
        appendKeyPart(key, QStringView(value.toString()));
}

// formatCell of the value, appended trimmed and in lower case; a plain text without copies.
void appendCellKeyPart(QString& key, const FieldSpec& field, const Value& value)
{
    if (value.isNull())
        return;
    if (isWrittenAsText(field.type)) {
        const std::optional<QString> text = value.text();
        // Text that needs a guard goes through formatCell, so that the key follows the text as the
        // file writes it.
        if (text && !needsGuard(*text)) {
            appendKeyPart(key, QStringView(*text));
            return;
        }
    }
    appendKeyPart(key, QStringView(formatCell(field, value)));
}

KeyLayout keyLayout(const models::FieldList& fields)
{
    KeyLayout layout;
    layout.serial = positionOf(fields, kSerialNumber);
    // Missing fields keep their -1, because buildNaturalKey() uses the same index for
    // kLotKeyFields and lotFields.
    for (const QString& key : kLotKeyFields)
        layout.lotFields.push_back(positionOf(fields, key));
    return layout;
}

QString naturalKey(const models::ItemKind& kind, const data::Record& record)
{
    const models::FieldList fields = kind.csvFields();
    QString key;
    // A serial " AB-12 " gives "sn:ab-12". A blank or masked one, such as "****1234", falls
    // through to the "ammo:" or "all:" form.
    buildNaturalKey(key, isAmmo(kind), fields, keyLayout(fields),
                    [&record](const QString& name, int) { return record.value(name); });
    return key;
}

} // namespace services::csv
