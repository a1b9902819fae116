#include "app/ui/screens/item_list/item_list_rows.h"

#include "app/models/field_definition.h"
#include "app/models/item_groups.h"
#include "app/models/record_helpers.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace ui {

namespace {

const QString idKey = QStringLiteral("id");
const QString locationKey = QStringLiteral("storageLocation");
const QString trustIdKey = QStringLiteral("trustId");
const QString allLabel = QStringLiteral("All");

} // namespace

QString countText(const models::ItemKind& kind, int count, const QString& suffix)
{
    const QString name = count == 1 ? kind.singular() : kind.plural();
    return QString::number(count) + QLatin1Char(' ') + name.toLower() + QLatin1Char(' ') + suffix;
}

QString rowSearchText(const models::ItemKind& kind, const data::Record& row, const QMap<QString, QString>& trustNames)
{
    QStringList pieces;
    pieces.reserve(qsizetype(kind.fields().size()) + 1);
    for (const models::FieldSpec* field : kind.fields())
        pieces << row.value(field->key).toString();
    if (models::isTrustOwned(row)) {
        const auto name = trustNames.constFind(row.value(trustIdKey).toString());
        if (name != trustNames.constEnd())
            pieces << *name;
    }
    return pieces.join(QLatin1Char(' '));
}

std::vector<ListRow> prepareRows(const models::ItemKind& kind, const data::RecordList& rows,
                                 const QMap<QString, QString>& trustNames)
{
    std::vector<ListRow> prepared;
    prepared.reserve(rows.size());
    for (const data::Record& record : rows) {
        ListRow row;
        row.record = record;
        row.id = record.value(idKey).toString();
        row.title = kind.titleOf(record);
        row.sortKey = row.title.toLower();
        row.searchText = rowSearchText(kind, record, trustNames).toLower();
        row.location = record.value(locationKey).toString().trimmed().toLower();
        row.trustOwned = models::isTrustOwned(record);
        row.trustId = record.value(trustIdKey).toString();
        prepared.push_back(std::move(row));
    }
    return prepared;
}

QStringList ListFilter::wordsOf(const QString& query)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return query.toLower().trimmed().split(blanks, Qt::SkipEmptyParts);
}

bool matchesFilter(const ListRow& row, const ListFilter& filter)
{
    if (!filter.location.isEmpty() && row.location != filter.location.toLower())
        return false;
    if (!filter.trust.isEmpty()) {
        if (filter.trust == kAnyTrustFilter) {
            if (!row.trustOwned)
                return false;
        } else if (filter.trust == kIndividualTrustFilter) {
            if (row.trustOwned)
                return false;
        } else if (!row.trustOwned || row.trustId != filter.trust) {
            return false;
        }
    }
    for (const QString& word : filter.words)
        if (!row.searchText.contains(word))
            return false;
    return true;
}

std::vector<const ListRow*> visibleRows(const models::ItemKind& kind, const std::vector<const ListRow*>& rows,
                                        const ListFilter& filter)
{
    std::vector<const ListRow*> visible;
    visible.reserve(rows.size());
    for (const ListRow* row : rows)
        if (matchesFilter(*row, filter))
            visible.push_back(row);
    if (&kind == &models::ammoKind()) {
        std::sort(visible.begin(), visible.end(), [](const ListRow* a, const ListRow* b) {
            return models::compareAmmoLots(a->record, b->record) < 0;
        });
    } else {
        std::sort(visible.begin(), visible.end(),
                  [](const ListRow* a, const ListRow* b) { return a->sortKey < b->sortKey; });
    }
    return visible;
}

QStringList storageLocations(const data::RecordList& rows)
{
    QHash<QString, QString> byKey;
    QStringList keys;
    for (const data::Record& row : rows) {
        const QString location = row.value(locationKey).toString().trimmed();
        if (location.isEmpty())
            continue;
        const QString key = location.toLower();
        if (byKey.contains(key))
            continue;
        byKey.insert(key, location);
        keys << key;
    }
    std::sort(keys.begin(), keys.end());
    QStringList locations;
    for (const QString& key : keys)
        locations << byKey.value(key);
    return locations;
}

QString ListTabs::tabText(int index, int allCount) const
{
    if (index == 0)
        return allLabel + QStringLiteral(" (") + QString::number(allCount) + QLatin1Char(')');
    return models::shortGroupLabel(labels.at(index)) + QStringLiteral(" (") +
           QString::number(rows.at(index - 1).size()) + QLatin1Char(')');
}

ListTabs listTabs(const models::ItemKind& kind, const std::vector<ListRow>& rows)
{
    ListTabs tabs;
    if (rows.empty())
        return tabs;
    data::RecordList records;
    records.reserve(rows.size());
    QHash<QString, int> indexOf;
    for (int i = 0; i < int(rows.size()); ++i) {
        records.push_back(rows[i].record);
        indexOf.insert(rows[i].id, i);
    }
    const std::vector<models::ItemGroup> groups = models::groupItems(kind, records);
    if (groups.empty())
        return tabs;
    tabs.labels << allLabel;
    for (const models::ItemGroup& group : groups) {
        tabs.labels << group.label;
        std::vector<int> members;
        members.reserve(group.rows.size());
        for (const data::Record& row : group.rows)
            members.push_back(indexOf.value(row.value(idKey).toString()));
        tabs.rows.push_back(std::move(members));
    }
    return tabs;
}

} // namespace ui
