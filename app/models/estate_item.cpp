/*
 * Derives the texts and identity of a gathered item from its record and kind, so title() and key()
 * need kind to be set first; it starts out null.
 */
#include "app/models/estate_item.h"

#include "app/models/record_helpers.h"

namespace models {

QString estateFileTitle(const EstateSourceFile& source)
{
    const QString title = source.title.trimmed();
    const QString original = source.originalName.trimmed();
    // Title "Bill" with original name "scan.pdf" gives "Bill - scan.pdf"; a blank or equal
    // original gives "Bill".
    if (!title.isEmpty())
        return !original.isEmpty() && original != title ? title + QStringLiteral(" - ") + original : title;
    return original.isEmpty() ? source.kindLabel : original;
}

QString EstateItem::t(const QString& key) const
{
    return row.value(key).text().value_or(QString()).trimmed();
}

QString EstateItem::trust() const
{
    return isTrustOwned(row) ? t(QStringLiteral("trustName")) : QString();
}

QString EstateItem::title() const
{
    return kind->titleOf(row);
}

QString EstateItem::key() const
{
    return kind->id() + u':' + row.value(QStringLiteral("id")).toString();
}

} // namespace models
