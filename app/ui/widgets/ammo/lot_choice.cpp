/*
 * Sorts and searches lots for the choice of an ammunition source. Both functions work on
 * normalised text, canonical calibres in one and lower case in the other, and leave the lots they
 * are given unchanged.
 */
#include "app/ui/widgets/ammo/lot_choice.h"

#include "app/services/ammo_match.h"
#include "app/services/round_log_helpers.h"

#include <QRegularExpression>
#include <QStringList>

namespace ui {

std::pair<data::RecordList, data::RecordList> splitLotsByCaliber(const data::RecordList& lots, const QString& caliber)
{
    const QString key = services::canonicalCaliber(caliber);
    std::pair<data::RecordList, data::RecordList> split;
    for (const data::Record& lot : lots) {
        // Without the check for an empty key, an item with no calibre would match lots whose
        // canonical calibre is empty too.
        const bool matching = !key.isEmpty() && services::canonicalCaliber(lot.value(QStringLiteral("caliber"))) == key;
        (matching ? split.first : split.second).push_back(lot);
    }
    return split;
}

bool ammoLotMatches(const data::Record& lot, const QString& query)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    const QStringList words = query.toLower().split(blanks, Qt::SkipEmptyParts);
    if (words.isEmpty())
        return true;
    QStringList parts{services::roundLogLotLabel(lot)};
    for (const char* key : {"caliber", "brand", "load"}) {
        const data::Value value = lot.value(QString::fromLatin1(key));
        if (!value.isNull())
            parts.append(value.toString());
    }
    const data::Value grain = lot.value(QStringLiteral("grain"));
    // The unit is joined on without a space, so "115gr" finds a grain of 115. A null grain is
    // skipped, or its bare "gr" would match.
    if (!grain.isNull())
        parts.append(grain.toString() + QStringLiteral("gr"));
    for (const char* key : {"lotNumber", "packaging"}) {
        const data::Value value = lot.value(QString::fromLatin1(key));
        if (!value.isNull())
            parts.append(value.toString());
    }
    // Words hold no blanks, so the spaced separator stops one from matching across two fields.
    const QString searched = parts.join(QStringLiteral(" | ")).toLower();
    for (const QString& word : words) {
        if (!searched.contains(word))
            return false;
    }
    return true;
}

} // namespace ui
