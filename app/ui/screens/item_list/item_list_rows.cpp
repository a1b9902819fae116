#include "app/ui/screens/item_list/item_list_rows.h"

#include "app/models/item_groups.h"
#include "app/models/record_helpers.h"
#include "app/util/value_format.h"

#include <QRegularExpression>
#include <QSet>

#include <algorithm>
#include <numeric>
#include <string>

namespace ui {

namespace {

const QString locationKey = QStringLiteral("storageLocation");
const QString allLabel = QStringLiteral("All");

} // namespace

QString countText(const models::ItemKind& kind, int count, const QString& suffix)
{
    const QString name = count == 1 ? kind.singular() : kind.plural();
    return formatInt(count) + QLatin1Char(' ') + name.toLower() + QLatin1Char(' ') + suffix;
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

// A filter made ready for many rows: the location in lower case, and each word in UTF-8, as the
// rows' search texts are, with the trusts whose names hold it. Rows known to pass an earlier
// filter that this one narrows already passed its location, its trust and its words, so only
// the words it lacked are left.
struct ReadyFilter {
    ReadyFilter(const ListFilter& filter, const ListFilter* passed)
    {
        if (!passed) {
            location = filter.location.toLower();
            trust = filter.trust;
        }
        for (const QString& word : filter.words) {
            if (passed && passed->words.contains(word))
                continue;
            Word ready{word.toStdString(), {}};
            for (auto name = filter.trustNames.cbegin(); name != filter.trustNames.cend(); ++name)
                if (name.value().contains(word))
                    ready.trustsNamed.insert(name.key());
            words.push_back(std::move(ready));
        }
    }
    bool empty() const { return location.isEmpty() && trust.isEmpty() && words.empty(); }

    struct Word {
        std::string bytes;
        QSet<QString> trustsNamed; // the ids of the trusts whose lower-cased names hold the word
    };
    QString location;
    QString trust;
    std::vector<Word> words;
};

// Whether the row with the search text passes; the row itself is read only for a location or a
// trust filter, or for a word missing from the text that a trust's name holds.
bool passes(const ListRow& row, std::string_view text, const ReadyFilter& ready)
{
    if (!ready.location.isEmpty() && row.location != ready.location)
        return false;
    if (!ready.trust.isEmpty()) {
        if (ready.trust == kAnyTrustFilter) {
            if (!row.trustOwned)
                return false;
        } else if (ready.trust == kIndividualTrustFilter) {
            if (row.trustOwned)
                return false;
        } else if (!row.trustOwned || row.trustId != ready.trust) {
            return false;
        }
    }
    // A word holds no blank, so it is found in the joined text exactly when it is found in the
    // fields' text or in the trust's name.
    for (const ReadyFilter::Word& word : ready.words) {
        if (containsBytes(text, word.bytes))
            continue;
        if (word.trustsNamed.isEmpty() || !row.trustOwned || !word.trustsNamed.contains(row.trustId))
            return false;
    }
    return true;
}

} // namespace

bool matchesFilter(const ListRow& row, const ListFilter& filter)
{
    return passes(row, std::string_view(row.searchText.constData(), std::size_t(row.searchText.size())),
                  ReadyFilter(filter, nullptr));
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
        return allLabel + QStringLiteral(" (") + formatInt(allCount) + QLatin1Char(')');
    return models::shortGroupLabel(labels.at(index)) + QStringLiteral(" (") +
           formatInt(qint64(rows.at(index - 1).size())) + QLatin1Char(')');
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
    std::vector<QByteArrayView> texts;
    texts.reserve(made->rows.size());
    for (const ListRow* row : made->rows)
        texts.emplace_back(row->searchText);
    made->texts = SearchTexts(texts);
    return made;
}

RowPlaces visiblePlaces(const SectionRows& section, const ListFilter& filter)
{
    RowPlaces all(section.rows.size());
    std::iota(all.begin(), all.end(), 0);
    return visiblePlaces(section, all, filter);
}

RowPlaces visiblePlaces(const SectionRows& section, const RowPlaces& places, const ListFilter& filter,
                        const ListFilter* passed)
{
    const ReadyFilter ready(filter, passed);
    if (ready.empty())
        return places;
    RowPlaces visible;
    visible.reserve(places.size());
    for (const int place : places)
        if (passes(*section.rows[std::size_t(place)], section.texts.at(std::size_t(place)), ready))
            visible.push_back(place);
    return visible;
}

ListRowRefs rowsAt(const SectionRows& section, const RowPlaces& places)
{
    ListRowRefs rows;
    rows.reserve(places.size());
    for (const int place : places)
        rows.push_back(section.rows[std::size_t(place)]);
    return rows;
}

} // namespace ui
