#include "app/ui/screens/item_list/item_list_rows.h"

#include "app/data/app_database.h"
#include "app/models/item_groups.h"
#include "app/models/record_helpers.h"
#include "app/util/value_format.h"

#include <QObject>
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

namespace {

const QString placeKey = QStringLiteral("place");

// The sets of group values of a kind; none for a kind without groups.
std::shared_ptr<GroupSets> groupSetsOf(const models::ItemKind& kind)
{
    const QString groupField = models::groupFieldOf(kind.id());
    if (groupField.isEmpty())
        return nullptr;
    auto sets = std::make_shared<GroupSets>();
    // groupItems reads only the grouping fields (an ammunition lot's type beside its calibre), so
    // rows with the same values in them share their group.
    sets->keys = kind.id() == models::ammoKind().id() ? QStringList{groupField, QStringLiteral("lotType")}
                                                      : QStringList{groupField};
    return sets;
}

// The set of the record's group values: found by the kind of each value and its text, so that no
// two different values meet; a new set is added (to sets, which must then be the caller's own).
int setOfRecord(const data::Record& record, const GroupSets& known, std::shared_ptr<GroupSets>* adding, QString& values)
{
    values.clear();
    for (const QString& key : known.keys) {
        const data::Value value = record.value(key);
        values += value.isNull() ? u'-' : value.isText() ? u't' : value.isInt() ? u'i' : u'o';
        values += value.toString();
        values += QChar(0);
    }
    if (const auto found = known.indexOf.constFind(values); found != known.indexOf.cend())
        return *found;
    if (adding->get() != &known)
        *adding = std::make_shared<GroupSets>(known);
    GroupSets& sets = **adding;
    data::Record slim{{placeKey, qint64(sets.records.size())}};
    for (const QString& key : sets.keys)
        if (record.contains(key))
            slim.set(key, record.value(key));
    const int index = int(sets.records.size());
    sets.indexOf.insert(values, index);
    sets.records.push_back(std::move(slim));
    return index;
}

// The tabs of rows whose group sets are setOf: the sets present, in the order the rows first show
// them, are grouped by groupItems, and each group takes the rows of its sets, ascending.
ListTabs tabsOfSets(const models::ItemKind& kind, const GroupSets& sets, const std::vector<int>& setOf,
                    std::vector<int>& groupOf)
{
    ListTabs tabs;
    groupOf.assign(setOf.size(), -1);
    if (setOf.empty())
        return tabs;
    std::vector<char> met(sets.records.size(), 0);
    data::RecordList present;
    for (const int set : setOf)
        if (!std::exchange(met[size_t(set)], 1))
            present.push_back(sets.records[size_t(set)]);
    const std::vector<models::ItemGroup> groups = models::groupItems(kind, present);
    if (groups.empty())
        return tabs;
    std::vector<int> groupOfSet(sets.records.size(), -1);
    tabs.labels << allLabel;
    for (const models::ItemGroup& group : groups) {
        for (const data::Record& set : group.rows)
            groupOfSet[size_t(set.value(placeKey).integer().value_or(0))] = int(tabs.rows.size());
        tabs.labels << group.label;
        tabs.rows.emplace_back();
    }
    for (size_t i = 0; i < setOf.size(); ++i) {
        const int group = groupOfSet[size_t(setOf[i])];
        groupOf[i] = group;
        tabs.rows[size_t(group)].push_back(int(i));
    }
    return tabs;
}

bool byIdOrder(const ListRow* a, const ListRow* b)
{
    return a->id < b->id;
}

} // namespace

ListTabs listTabs(const models::ItemKind& kind, const ListRowRefs& rows)
{
    std::shared_ptr<GroupSets> sets = groupSetsOf(kind);
    if (!sets || rows.empty())
        return {};
    std::vector<int> setOf;
    setOf.reserve(rows.size());
    QString values;
    for (const ListRow* row : rows)
        setOf.push_back(setOfRecord(row->record, *sets, &sets, values));
    std::vector<int> groupOf;
    return tabsOfSets(kind, *sets, setOf, groupOf);
}

const ListRow* SectionRows::rowOf(const QString& id) const
{
    const auto found = std::lower_bound(byId.begin(), byId.end(), id,
                                        [](const ListRow* row, const QString& key) { return row->id < key; });
    return found != byId.end() && (*found)->id == id ? *found : nullptr;
}

namespace {

// The section's rows made anew from the kind's rows.
std::shared_ptr<SectionRows> madeFrom(const models::TableItemKind& kind, const models::HomeSection& section,
                                      models::ListRows rows)
{
    auto made = std::make_shared<SectionRows>();
    // The rows come in the list's order; the section keeps its own.
    made->held.reserve(rows.size());
    for (models::ListRowPtr& row : rows)
        if (section.matches(row->record))
            made->held.push_back(std::move(row));
    made->rows.reserve(made->held.size());
    std::size_t bytes = 0;
    for (const models::ListRowPtr& row : made->held) {
        made->rows.push_back(row.get());
        made->anyTrustOwned = made->anyTrustOwned || row->trustOwned;
        made->anyLocation = made->anyLocation || !row->location.isEmpty();
        bytes += std::size_t(row->searchText.size());
    }
    made->byId = made->rows;
    std::sort(made->byId.begin(), made->byId.end(), byIdOrder);
    made->texts.reserve(made->rows.size(), bytes);
    for (const ListRow* row : made->rows)
        made->texts.append(row->searchText);
    std::shared_ptr<GroupSets> sets = groupSetsOf(kind);
    if (sets) {
        made->setOf.reserve(made->rows.size());
        QString values;
        for (const ListRow* row : made->rows)
            made->setOf.push_back(setOfRecord(row->record, *sets, &sets, values));
        made->tabs = tabsOfSets(kind, *sets, made->setOf, made->groupOf);
    } else {
        made->groupOf.assign(made->rows.size(), -1);
    }
    made->sets = std::move(sets);
    return made;
}

} // namespace

SectionRowsPtr sectionRows(const models::TableItemKind& kind, const models::HomeSection& section, models::ListRows rows)
{
    return madeFrom(kind, section, std::move(rows));
}

SectionRowsPtr sectionRows(const models::TableItemKind& kind, const models::HomeSection& section,
                           const models::ListRowsRead& read, const SectionRowsPtr& before)
{
    if (!before || read.first || read.gone.size() + read.came.size() > before->rows.size() / 8 + 16)
        return madeFrom(kind, section, read.rows);
    QSet<const ListRow*> gone;
    gone.reserve(qsizetype(read.gone.size()));
    for (const models::ListRowPtr& row : read.gone)
        gone.insert(row.get());
    models::ListRows came;
    for (const models::ListRowPtr& row : read.came)
        if (section.matches(row->record))
            came.push_back(row);

    auto made = std::make_shared<SectionRows>();
    made->patchedFrom = before.get();
    const std::size_t count = before->rows.size() + came.size();
    made->held.reserve(count);
    made->rows.reserve(count);
    made->placeOfOld.assign(before->rows.size(), -1);
    if (before->sets)
        made->setOf.reserve(count);
    made->texts.reserve(count, before->texts.bytes() + 256 * came.size());
    std::shared_ptr<const GroupSets> sets = before->sets;
    std::shared_ptr<GroupSets> adding;
    QString values;
    const auto add = [&](const models::ListRowPtr& row) {
        made->held.push_back(row);
        made->rows.push_back(row.get());
        made->anyTrustOwned = made->anyTrustOwned || row->trustOwned;
        made->anyLocation = made->anyLocation || !row->location.isEmpty();
    };
    const auto addCame = [&](const models::ListRowPtr& row) {
        made->cameAt.push_back(int(made->rows.size()));
        made->texts.append(row->searchText);
        if (sets) {
            made->setOf.push_back(setOfRecord(row->record, *sets, &adding, values));
            if (adding)
                sets = adding;
        }
        add(row);
    };
    // The rows that stay, in their order, with the rows that came merged in.
    const auto order = models::listOrder(kind);
    auto next = came.begin();
    for (std::size_t place = 0; place < before->held.size(); ++place) {
        const models::ListRowPtr& row = before->held[place];
        if (!gone.isEmpty() && gone.contains(row.get()))
            continue;
        while (next != came.end() && order(*next, row))
            addCame(*next++);
        made->placeOfOld[place] = int(made->rows.size());
        made->texts.appendKept(before->texts.at(place));
        if (sets)
            made->setOf.push_back(before->setOf[place]);
        add(row);
    }
    while (next != came.end())
        addCame(*next++);

    made->byId.reserve(made->rows.size());
    ListRowRefs cameById;
    for (const models::ListRowPtr& row : came)
        cameById.push_back(row.get());
    std::sort(cameById.begin(), cameById.end(), byIdOrder);
    auto nextById = cameById.begin();
    for (const ListRow* row : before->byId) {
        if (!gone.isEmpty() && gone.contains(row))
            continue;
        while (nextById != cameById.end() && byIdOrder(*nextById, row))
            made->byId.push_back(*nextById++);
        made->byId.push_back(row);
    }
    made->byId.insert(made->byId.end(), nextById, cameById.end());

    if (sets)
        made->tabs = tabsOfSets(kind, *sets, made->setOf, made->groupOf);
    else
        made->groupOf.assign(made->rows.size(), -1);
    made->sets = std::move(sets);
    return made;
}

namespace {

// The rows last made for one section, kept on the database worker beside the kind's rows, with
// the read of those they are as of. Read and written on the worker only, one read at a time.
class KeptSectionRows : public QObject {
public:
    KeptSectionRows(data::DatabaseWorker& worker, const QString& name) : QObject(&worker) { setObjectName(name); }

    SectionRowsPtr rows;
    quint64 generation = 0;
};

// What tells a section's rows apart: its kind and its filters.
QString keptSectionName(const models::TableItemKind& kind, const models::HomeSection& section)
{
    const auto part = [](const std::optional<QString>& value) { return value ? QLatin1Char('=') + *value : QString(); };
    return QStringLiteral("kept-section-rows-") + kind.id() + QChar(0) + part(section.type) + QChar(0) +
           part(section.caliber);
}

} // namespace

SectionRowsReading sectionRowsReading(data::AppDatabase& database, const models::TableItemKind& kind,
                                      models::HomeSection section)
{
    data::DatabaseWorker& worker = database.worker();
    const QString name = keptSectionName(kind, section);
    auto* kept = worker.findChild<KeptSectionRows*>(name, Qt::FindDirectChildrenOnly);
    if (!kept)
        kept = new KeptSectionRows(worker, name);
    // The worker outlives every job it runs, and so the rows it keeps.
    return [kind = &kind, section = std::move(section), read = models::keptListRowsReading(database, kind),
            kept](data::Connection& connection, const data::TableMarks& marks) {
        const models::ListRowsRead rows = read(connection, marks);
        const bool current = kept->rows && !rows.first && rows.after == kept->generation;
        kept->generation = rows.generation;
        if (current && rows.gone.empty() && rows.came.empty())
            return kept->rows;
        kept->rows = sectionRows(*kind, section, rows, current ? kept->rows : nullptr);
        return kept->rows;
    };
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
