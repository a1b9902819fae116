#include "app/ui/screens/item_list/item_list_rows.h"

#include "app/models/item_groups.h"
#include "app/models/record_helpers.h"

#include <QByteArrayMatcher>
#include <QRegularExpression>

#include <algorithm>

namespace ui {

namespace {

const QString locationKey = QStringLiteral("storageLocation");
const QString allLabel = QStringLiteral("All");

} // namespace

QString countText(const models::ItemKind& kind, int count, const QString& suffix)
{
    const QString name = count == 1 ? kind.singular() : kind.plural();
    return QString::number(count) + QLatin1Char(' ') + name.toLower() + QLatin1Char(' ') + suffix;
}

QStringList ListFilter::wordsOf(const QString& query)
{
    static const QRegularExpression blanks(QStringLiteral("\\s+"));
    return query.toLower().trimmed().split(blanks, Qt::SkipEmptyParts);
}

QHash<QString, QString> ListFilter::lowerCaseNames(const QMap<QString, QString>& trustNames)
{
    QHash<QString, QString> names;
    for (auto it = trustNames.cbegin(); it != trustNames.cend(); ++it)
        names.insert(it.key(), it.value().toLower());
    return names;
}

namespace {

// A filter made ready for many rows: the location in lower case and the words in UTF-8, each
// with its matcher, as the rows' search texts are.
struct ReadyFilter {
    explicit ReadyFilter(const ListFilter& filter) : filter(filter), location(filter.location.toLower())
    {
        for (const QString& word : filter.words)
            words.emplace_back(word.toUtf8());
    }
    bool empty() const { return location.isEmpty() && filter.trust.isEmpty() && words.empty(); }

    const ListFilter& filter;
    QString location;
    std::vector<QByteArrayMatcher> words;
};

bool passes(const ListRow& row, const ReadyFilter& ready)
{
    const ListFilter& filter = ready.filter;
    if (!ready.location.isEmpty() && row.location != ready.location)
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
    // A word holds no blank, so it is found in the joined text exactly when it is found in the
    // fields' text or in the trust's name.
    for (size_t i = 0; i < ready.words.size(); ++i) {
        if (ready.words[i].indexIn(row.searchText) >= 0)
            continue;
        if (!row.trustOwned)
            return false;
        const auto name = filter.trustNames.constFind(row.trustId);
        if (name == filter.trustNames.constEnd() || !name->contains(filter.words[qsizetype(i)]))
            return false;
    }
    return true;
}

} // namespace

bool matchesFilter(const ListRow& row, const ListFilter& filter)
{
    return passes(row, ReadyFilter(filter));
}

ListRowRefs visibleRows(const ListRowRefs& rows, const ListFilter& filter)
{
    const ReadyFilter ready(filter);
    if (ready.empty())
        return rows;
    ListRowRefs visible;
    visible.reserve(rows.size());
    for (const ListRow* row : rows)
        if (passes(*row, ready))
            visible.push_back(row);
    return visible;
}

bool narrows(const ListFilter& next, const ListFilter& previous)
{
    if (next.location.toLower() != previous.location.toLower() || next.trust != previous.trust ||
        next.trustNames != previous.trustNames)
        return false;
    return std::all_of(previous.words.begin(), previous.words.end(), [&next](const QString& earlier) {
        return std::any_of(next.words.begin(), next.words.end(), [&earlier](const QString& word) { return word.contains(earlier); });
    });
}

QStringList storageLocations(const ListRowRefs& rows)
{
    QHash<QString, QString> byKey;
    QStringList keys;
    for (const ListRow* row : rows) {
        if (row->location.isEmpty() || byKey.contains(row->location))
            continue;
        byKey.insert(row->location, row->record.value(locationKey).toString().trimmed());
        keys << row->location;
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

ListTabs listTabs(const models::ItemKind& kind, const ListRowRefs& rows)
{
    ListTabs tabs;
    const QString groupField = models::groupFieldOf(kind.id());
    if (rows.empty() || groupField.isEmpty())
        return tabs;
    // groupItems reads only the grouping fields (an ammunition lot's type beside its calibre), so
    // rows with the same values in them share their group: it is given one record of those fields
    // for each distinct set of values, with that set's place, and each group then takes the rows
    // of its sets.
    const QStringList groupKeys = kind.id() == models::ammoKind().id()
                                      ? QStringList{groupField, QStringLiteral("lotType")}
                                      : QStringList{groupField};
    static const QString placeKey = QStringLiteral("place");
    data::RecordList distinct;
    std::vector<std::vector<int>> rowsOfSet;
    QHash<QString, int> setOf;
    QString values;
    for (int i = 0; i < int(rows.size()); ++i) {
        const data::Record& record = rows[size_t(i)]->record;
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
        // A group of several sets keeps its rows in the given order.
        if (group.rows.size() > 1)
            std::sort(members.begin(), members.end());
        tabs.rows.push_back(std::move(members));
    }
    return tabs;
}

SectionRowsPtr sectionRows(const models::TableItemKind& kind, const models::HomeSection& section, models::ListRows rows)
{
    auto made = std::make_shared<SectionRows>();
    // The rows come in the list's order; the section keeps its own.
    made->held.reserve(rows.size());
    for (models::ListRowPtr& row : rows)
        if (section.matches(row->record))
            made->held.push_back(std::move(row));
    made->rows.reserve(made->held.size());
    made->placeOf.reserve(qsizetype(made->held.size()));
    for (const models::ListRowPtr& row : made->held) {
        made->placeOf.insert(row->id, int(made->rows.size()));
        made->rows.push_back(row.get());
        made->anyTrustOwned = made->anyTrustOwned || row->trustOwned;
        made->anyLocation = made->anyLocation || !row->location.isEmpty();
    }
    made->tabs = listTabs(kind, made->rows);
    return made;
}

} // namespace ui
