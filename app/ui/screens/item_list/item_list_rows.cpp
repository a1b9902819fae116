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

void appendTrustName(const data::Record& row, const QMap<QString, QString>& trustNames, QStringList& pieces);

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
    appendTrustName(row, trustNames, pieces);
    return pieces.join(QLatin1Char(' '));
}

namespace {

// Where each catalogue field sits among the entries of the records of one delivery. Records read
// from one table keep their keys in one order, so the places are learnt from the first record and
// each record's keys are checked against it; a record that differs is read key by key.
class FieldPlaces {
public:
    FieldPlaces(const models::ItemKind& kind, const data::Record& sample) : kind_(kind)
    {
        for (const auto& [key, value] : sample)
            keys_ << key;
        for (const models::FieldSpec* field : kind.fields())
            places_.push_back(int(keys_.indexOf(field->key)));
    }

    // The plain text of each catalogue field of the record, in catalogue order.
    void texts(const data::Record& record, QStringList& out) const
    {
        if (!sameKeys(record)) {
            for (const models::FieldSpec* field : kind_.fields())
                out << record.value(field->key).toString();
            return;
        }
        const auto entries = record.begin();
        for (int place : places_)
            out << (place < 0 ? QString() : (entries + place)->second.toString());
    }

private:
    bool sameKeys(const data::Record& record) const
    {
        if (record.size() != keys_.size())
            return false;
        int i = 0;
        for (const auto& [key, value] : record)
            if (key != keys_[i++])
                return false;
        return true;
    }

    const models::ItemKind& kind_;
    QStringList keys_;
    std::vector<int> places_;
};

void appendTrustName(const data::Record& row, const QMap<QString, QString>& trustNames, QStringList& pieces)
{
    if (!models::isTrustOwned(row))
        return;
    const auto name = trustNames.constFind(row.value(trustIdKey).toString());
    if (name != trustNames.constEnd())
        pieces << *name;
}

} // namespace

std::vector<ListRow> prepareRows(const models::ItemKind& kind, const data::RecordList& rows,
                                 const QMap<QString, QString>& trustNames, bool withSearchTexts)
{
    std::vector<ListRow> prepared;
    prepared.reserve(rows.size());
    if (rows.empty())
        return prepared;
    const FieldPlaces places(kind, rows.front());
    QStringList pieces;
    for (const data::Record& record : rows) {
        ListRow row;
        row.record = &record;
        row.id = record.value(idKey).toString();
        row.title = kind.titleOf(record);
        row.sortKey = row.title.toLower();
        if (withSearchTexts) {
            pieces.clear();
            places.texts(record, pieces);
            appendTrustName(record, trustNames, pieces);
            row.searchText = pieces.join(QLatin1Char(' ')).toLower();
        }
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
            return models::compareAmmoLots(*a->record, *b->record) < 0;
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
    // groupItems reads only the grouping fields, so rows with the same values in them share
    // their group: it is given one record of those fields for each distinct set of values, with
    // that set's place, and each group then takes the rows of its sets.
    static const QStringList groupKeys{QStringLiteral("firearmType"), QStringLiteral("category"),
                                       QStringLiteral("bowType"), QStringLiteral("caliber"), QStringLiteral("lotType")};
    static const QString placeKey = QStringLiteral("place");
    data::RecordList distinct;
    std::vector<std::vector<int>> rowsOfSet;
    QHash<QString, int> setOf;
    QString values;
    for (int i = 0; i < int(rows.size()); ++i) {
        const data::Record& record = *rows[i].record;
        values.clear();
        for (const QString& key : groupKeys) {
            const data::Value value = record.value(key);
            // The kind of value and its text, so that no two different values meet.
            values += value.isNull() ? u'-' : value.isText() ? u't' : value.isInt() ? u'i' : u'o';
            values += value.toString();
            values += QChar(0);
        }
        auto found = setOf.constFind(values);
        if (found == setOf.constEnd()) {
            data::Record slim{{placeKey, qint64(distinct.size())}};
            for (const QString& key : groupKeys)
                if (record.contains(key))
                    slim.set(key, record.value(key));
            found = setOf.insert(values, int(distinct.size()));
            distinct.push_back(std::move(slim));
            rowsOfSet.emplace_back();
        }
        rowsOfSet[size_t(*found)].push_back(i);
    }
    const std::vector<models::ItemGroup> groups = models::groupItems(kind, distinct);
    if (groups.empty())
        return tabs;
    tabs.labels << allLabel;
    for (const models::ItemGroup& group : groups) {
        tabs.labels << group.label;
        std::vector<int> members;
        for (const data::Record& set : group.rows) {
            const std::vector<int>& setRows = rowsOfSet[size_t(set.value(placeKey).integer().value_or(0))];
            members.insert(members.end(), setRows.begin(), setRows.end());
        }
        // A group of several sets keeps its rows in delivery order.
        if (group.rows.size() > 1)
            std::sort(members.begin(), members.end());
        tabs.rows.push_back(std::move(members));
    }
    return tabs;
}

} // namespace ui
