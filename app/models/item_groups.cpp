/*
 * Orders and groups a kind's records for display. groupItems asks groupFieldOf which field divides
 * the kind, files each record under its trimmed, lower-cased value, then sorts the groups by a
 * numeric rank and flattens them into labelled rows. Ammunition is the special case throughout:
 * isCartridgeLot decides whether a lot is grouped by calibre or by lot type, and which fields
 * compareAmmoLots reads. Grouping keeps the input order of rows, so callers sort the records
 * beforehand.
 */
#include "app/models/item_groups.h"

#include "app/models/record_helpers.h"
#include "app/util/natural_order.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace models {

namespace {

// The lot types that rank after the calibre menu, in their order.
const QStringList& lotTypeGroups()
{
    // Kept in lower case because they are matched against lower-cased group ids.
    static const QStringList types{QStringLiteral("arrows"), QStringLiteral("crossbow bolts"),
                                   QStringLiteral("broadheads"), QStringLiteral("field points")};
    return types;
}

// A NUL character cannot begin a value typed into a field, so this id names no typed value.
const QString kEmptyGroupId = QChar(u'\0') + QStringLiteral("none");
// Ranks leave a band for each sort of group. Menu options take their position, so a menu must stay
// below 1024 entries: the option at index 3 ranks 3, a typed-in value 1024, "arrows" 4096, "field
// points" 4099, "other" 32768 and the empty group 1048576.
constexpr int kEmptyRank = 1 << 20;
constexpr int kOtherRank = 1 << 15;
constexpr int kLotTypeRank = 4096;
constexpr int kTypedInRank = 1024;

// Gives the trimmed value a record is grouped by. An ammunition lot that is no cartridge lot
// yields its lotType, so its calibre never matters.
QString groupValue(bool isAmmo, const QString& fieldKey, const data::Record& record)
{
    if (isAmmo && !isCartridgeLot(record))
        return record.value(QStringLiteral("lotType")).toString().trimmed();
    return record.value(fieldKey).toString().trimmed();
}

struct Group {
    QString id{};
    QString label{};
    int rank = 0;
    data::RecordList rows{};
};

} // namespace

QString groupFieldOf(const QString& kindId)
{
    if (kindId == QLatin1String("firearm"))
        return QStringLiteral("firearmType");
    if (kindId == QLatin1String("accessory"))
        return QStringLiteral("category");
    if (kindId == QLatin1String("bow"))
        return QStringLiteral("bowType");
    if (kindId == QLatin1String("ammo"))
        return QStringLiteral("caliber");
    return {};
}

int compareAmmoLots(const data::Record& a, const data::Record& b)
{
    const bool aCartridge = isCartridgeLot(a);
    const bool bCartridge = isCartridgeLot(b);
    // Past this test both lots are of the same type, so aCartridge alone can pick the key list for
    // both.
    if (aCartridge != bCartridge)
        return aCartridge ? -1 : 1;

    static const QStringList cartridgeKeys{QStringLiteral("caliber"), QStringLiteral("brand"), QStringLiteral("load"),
                                           QStringLiteral("grain")};
    static const QStringList otherKeys{QStringLiteral("lotType"), QStringLiteral("brand"), QStringLiteral("model"),
                                       QStringLiteral("spine")};
    for (const QString& key : aCartridge ? cartridgeKeys : otherKeys) {
        const QString left = a.value(key).toString();
        const QString right = b.value(key).toString();
        const bool leftBlank = left.trimmed().isEmpty();
        const bool rightBlank = right.trimmed().isEmpty();
        // Decided before the natural comparison, which would otherwise see the blank text itself;
        // a lot without a brand thus follows one with any brand.
        if (leftBlank != rightBlank)
            return leftBlank ? 1 : -1;
        if (const int order = naturalCompareIgnoringCase(left, right))
            return order;
    }
    const int byId = a.value(QStringLiteral("id")).toString().compare(b.value(QStringLiteral("id")).toString());
    // Reduces the comparison to -1, 0 or 1; 0 is left only for lots equal in all keys and in id.
    return (byId > 0) - (byId < 0);
}

std::vector<ItemGroup> groupItems(const ItemKind& kind, const data::RecordList& records)
{
    const QString fieldKey = groupFieldOf(kind.id());
    if (fieldKey.isEmpty())
        return {};
    const bool isAmmo = kind.id() == QLatin1String("ammo");
    const FieldSpec* field = findField(kind.fields(), fieldKey);
    const QStringList options = field ? field->options : QStringList();
    QHash<QString, int> optionIndex;
    // Keyed in lower case so a stored value finds its menu option whatever its capitals; if two
    // options differ only in case, the later index wins.
    for (int i = 0; i < options.size(); ++i)
        optionIndex.insert(options[i].toLower(), i);
    const QString emptyLabel = isAmmo ? QStringLiteral("No caliber") : QStringLiteral("No type");

    std::vector<Group> groups;
    QHash<QString, size_t> groupIndex;
    for (const data::Record& record : records) {
        const QString value = groupValue(isAmmo, fieldKey, record);
        // Values differing only in case share a group: "Rifle" and "rifle" both get the id
        // "rifle".
        const QString id = value.isEmpty() ? kEmptyGroupId : value.toLower();
        auto found = groupIndex.constFind(id);
        if (found == groupIndex.constEnd()) {
            Group group{.id = id};
            // The heading prefers the menu's spelling; a typed-in value keeps the spelling of the
            // first record that brought it.
            if (value.isEmpty())
                group.label = emptyLabel;
            else if (optionIndex.contains(id))
                group.label = options[optionIndex.value(id)];
            else
                group.label = value;
            // The size before push_back is the index the new group is about to get. Indexes are
            // stored, not pointers, because the vector may move its elements as it grows.
            found = groupIndex.insert(id, groups.size());
            groups.push_back(std::move(group));
        }
        groups[*found].rows.push_back(record);
    }

    for (Group& group : groups) {
        // The tests run from special to general: "other" is caught before the menu lookup, so it
        // goes near the end even when the menu lists it elsewhere.
        if (group.id == kEmptyGroupId)
            group.rank = kEmptyRank;
        else if (group.id == QLatin1String("other"))
            group.rank = kOtherRank;
        else if (isAmmo && lotTypeGroups().contains(group.id))
            group.rank = kLotTypeRank + int(lotTypeGroups().indexOf(group.id));
        else
            group.rank = optionIndex.value(group.id, kTypedInRank);
    }
    std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) {
        if (a.rank != b.rank)
            return a.rank < b.rank;
        // Settles equal ranks, chiefly the typed-in values that share 1024, by plain text order
        // without regard to case.
        return a.label.toLower().compare(b.label.toLower()) < 0;
    });

    std::vector<ItemGroup> result;
    result.reserve(groups.size());
    for (Group& group : groups)
        result.push_back(ItemGroup{std::move(group.label), std::move(group.rows)});
    return result;
}

QString shortGroupLabel(const QString& label)
{
    // Needs some text and a space before the parentheses, and two to five capitals inside: "(SBR)"
    // alone or "Pistol (9mm)" comes back whole.
    static const QRegularExpression pattern(QStringLiteral("^.+\\s\\(([A-Z]{2,5})\\)$"));
    const QRegularExpressionMatch match = pattern.match(label);
    return match.hasMatch() ? match.captured(1) : label;
}

} // namespace models
