#include "app/ui/screens/item_list/item_list_rows.h"

#include "app/data/app_database.h"
#include "app/models/item_groups.h"
#include "app/models/record_helpers.h"
#include "app/util/value_format.h"

#include "app/data/kept_on_worker.h"
#include "app/data/kept_while_open.h"
#include "app/data/patched_reader.h"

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

namespace {

template <class Rows>
QStringList locationsOf(const Rows& rows)
{
    QHash<QString, QString> byKey;
    QStringList keys;
    for (const auto& row : rows) {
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

QString tabTextOf(const QStringList& labels, int index, int count)
{
    if (index == 0)
        return allLabel + QStringLiteral(" (") + formatInt(count) + QLatin1Char(')');
    return models::shortGroupLabel(labels.at(index)) + QStringLiteral(" (") + formatInt(count) + QLatin1Char(')');
}

} // namespace

QStringList storageLocations(const ListRowRefs& rows)
{
    return locationsOf(rows);
}

QStringList storageLocations(const models::ListRows& rows)
{
    return locationsOf(rows);
}

QString ListTabs::tabText(int index, int allCount) const
{
    return tabTextOf(labels, index, index == 0 ? allCount : int(rows.at(std::size_t(index - 1)).size()));
}

QString SectionTabs::tabText(int index, int allCount) const
{
    return tabTextOf(labels, index, index == 0 ? allCount : counts.at(std::size_t(index - 1)));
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

// The tabs of rows holding the sets present (in the order the rows first show them, which gives a
// group its label when sets of different spellings meet in it), setCounts rows of each set: the
// sets are grouped by groupItems, and each group counts the rows of its sets. groupOfSet gets the
// group of each set present, -1 for the others.
SectionTabs tabsOfSets(const models::ItemKind& kind, const GroupSets& sets, const std::vector<int>& present,
                       const std::vector<int>& setCounts, std::vector<int>& groupOfSet)
{
    SectionTabs tabs;
    groupOfSet.assign(sets.records.size(), -1);
    if (present.empty())
        return tabs;
    data::RecordList records;
    records.reserve(present.size());
    for (const int set : present)
        records.push_back(sets.records[size_t(set)]);
    const std::vector<models::ItemGroup> groups = models::groupItems(kind, records);
    if (groups.empty())
        return tabs;
    tabs.labels << allLabel;
    for (const models::ItemGroup& group : groups) {
        int count = 0;
        for (const data::Record& member : group.rows) {
            const auto set = size_t(member.value(placeKey).integer().value_or(0));
            groupOfSet[set] = int(tabs.counts.size());
            count += setCounts[set];
        }
        tabs.labels << group.label;
        tabs.counts.push_back(count);
    }
    return tabs;
}

// The sets with rows in the order the rows first show them.
std::vector<int> setsInOrderMet(const ChunkedList<int>& setOf, std::size_t setCount)
{
    std::vector<int> present;
    std::vector<char> met(setCount, 0);
    for (const int set : setOf) {
        if (!std::exchange(met[size_t(set)], 1)) {
            present.push_back(set);
            if (present.size() == setCount)
                break;
        }
    }
    return present;
}

// The tabs of the section's rows, and the group of each set, from its sets and how many rows each
// holds. Where sets of different spellings meet in one group, the order the rows show them in is
// looked for, which gives the group its label.
void setTabs(const models::ItemKind& kind, SectionRows& rows)
{
    if (!rows.sets) {
        rows.tabs = {};
        rows.groupOfSet.clear();
        return;
    }
    std::vector<int> present;
    for (std::size_t set = 0; set < rows.setCounts.size(); ++set)
        if (rows.setCounts[set] > 0)
            present.push_back(int(set));
    rows.tabs = tabsOfSets(kind, *rows.sets, present, rows.setCounts, rows.groupOfSet);
    if (!rows.tabs.counts.empty() && rows.tabs.counts.size() < present.size())
        rows.tabs = tabsOfSets(kind, *rows.sets, setsInOrderMet(rows.setOf, present.size()), rows.setCounts,
                               rows.groupOfSet);
}

bool byIdOrder(const ListRow* a, const ListRow* b)
{
    return a->id < b->id;
}

bool idBefore(const ListRow* row, const QString& id)
{
    return row->id < id;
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
    std::vector<int> setCounts(sets->records.size(), 0);
    for (const int set : setOf)
        ++setCounts[size_t(set)];
    std::vector<int> groupOfSet;
    const SectionTabs counted =
        tabsOfSets(kind, *sets, setsInOrderMet(ChunkedList<int>(setOf), sets->records.size()), setCounts, groupOfSet);
    ListTabs tabs{counted.labels, std::vector<std::vector<int>>(counted.counts.size())};
    for (std::size_t place = 0; place < setOf.size(); ++place)
        if (const int group = groupOfSet[size_t(setOf[place])]; group >= 0)
            tabs.rows[size_t(group)].push_back(int(place));
    return tabs;
}

const ListRow* SectionRows::rowOf(const QString& id) const
{
    const std::size_t place = byId.lowerBound(id, idBefore);
    return place < byId.size() && byId[place]->id == id ? byId[place] : nullptr;
}

int SectionRows::groupAt(std::size_t place) const
{
    return sets ? groupOfSet[size_t(setOf[place])] : -1;
}

std::vector<int> SectionRows::placesOf(int group) const
{
    std::vector<int> places;
    int place = 0;
    for (const int set : setOf) {
        if (groupOfSet[size_t(set)] == group)
            places.push_back(place);
        ++place;
    }
    return places;
}

int SectionRows::placeOfOld(int place) const
{
    const auto gone = std::lower_bound(goneAt.begin(), goneAt.end(), place);
    if (gone != goneAt.end() && *gone == place)
        return -1;
    // Its place among the rows that stayed, then after each row that came before it: the j-th row
    // that came stands after cameAt[j] - j rows that stayed.
    const int stayed = place - int(gone - goneAt.begin());
    int low = 0;
    int high = int(cameAt.size());
    while (low < high) {
        const int middle = (low + high) / 2;
        if (cameAt[size_t(middle)] - middle <= stayed)
            low = middle + 1;
        else
            high = middle;
    }
    return stayed + low;
}

namespace {

// The section's rows made anew from the kind's rows.
std::shared_ptr<SectionRows> madeFrom(const models::TableItemKind& kind, const models::HomeSection& section,
                                      const models::ListRows& rows)
{
    auto made = std::make_shared<SectionRows>();
    std::shared_ptr<GroupSets> sets = groupSetsOf(kind);
    models::ListRows::Builder held;
    SearchTexts::Builder texts;
    ChunkedList<int>::Builder setOf;
    std::vector<const ListRow*> byId;
    std::string text;
    QString values;
    // The rows come in the list's order; the section keeps its own.
    for (const models::ListRowPtr& row : rows) {
        if (!section.matches(row->record))
            continue;
        made->trustOwnedCount += row->trustOwned ? 1 : 0;
        made->locatedCount += row->location.isEmpty() ? 0 : 1;
        SearchTexts::compactInto(text, row->searchText);
        texts.add(std::string_view(text));
        if (sets) {
            const int set = setOfRecord(row->record, *sets, &sets, values);
            if (size_t(set) >= made->setCounts.size())
                made->setCounts.resize(size_t(set) + 1, 0);
            ++made->setCounts[size_t(set)];
            setOf.add(set);
        }
        byId.push_back(row.get());
        held.add(row);
    }
    std::sort(byId.begin(), byId.end(), byIdOrder);
    made->held = held.take();
    made->texts = texts.take();
    made->setOf = setOf.take();
    made->byId = ChunkedList<const ListRow*>(std::move(byId));
    made->sets = std::move(sets);
    if (made->sets)
        made->setCounts.resize(made->sets->records.size(), 0);
    made->anyTrustOwned = made->trustOwnedCount > 0;
    made->anyLocation = made->locatedCount > 0;
    setTabs(kind, *made);
    return made;
}

} // namespace

SectionRowsPtr sectionRows(const models::TableItemKind& kind, const models::HomeSection& section,
                           const models::ListRows& rows)
{
    return madeFrom(kind, section, rows);
}

SectionRowsPtr sectionRows(const models::TableItemKind& kind, const models::HomeSection& section,
                           const models::ListRowsRead& read, const SectionRowsPtr& before)
{
    if (!before || read.first || !read.patched ||
        read.gone.size() + read.came.size() > data::patchLimit(before->held.size()))
        return madeFrom(kind, section, read.rows);
    const auto order = models::listOrder(kind);
    auto made = std::make_shared<SectionRows>();
    made->patchedFrom = before.get();
    made->setCounts = before->setCounts;
    made->trustOwnedCount = before->trustOwnedCount;
    made->locatedCount = before->locatedCount;

    // The rows that leave, where they stood, here and among the rows by id.
    std::vector<std::size_t> goneById;
    for (const models::ListRowPtr& row : read.gone) {
        if (!section.matches(row->record))
            continue;
        const std::size_t place = before->held.lowerBound(row, order);
        if (place == before->held.size() || before->held[place] != row)
            continue;
        made->goneAt.push_back(int(place));
        goneById.push_back(before->byId.lowerBound(row->id, idBefore));
        made->trustOwnedCount -= row->trustOwned ? 1 : 0;
        made->locatedCount -= row->location.isEmpty() ? 0 : 1;
        if (before->sets)
            --made->setCounts[size_t(before->setOf[place])];
    }
    std::sort(made->goneAt.begin(), made->goneAt.end());
    std::sort(goneById.begin(), goneById.end());

    // The rows that come, in the list's order, where they go among the rows before.
    std::vector<models::ListRows::Insert> heldIn;
    std::vector<SearchTexts::Insert> textsIn;
    std::vector<ChunkedList<int>::Insert> setsIn;
    std::vector<const ListRow*> cameById;
    std::shared_ptr<const GroupSets> sets = before->sets;
    std::shared_ptr<GroupSets> adding;
    QString values;
    for (const models::ListRowPtr& row : read.came) {
        if (!section.matches(row->record))
            continue;
        const std::size_t place = before->held.lowerBound(row, order);
        const auto goneBefore = std::lower_bound(made->goneAt.begin(), made->goneAt.end(), int(place));
        made->cameAt.push_back(int(place) - int(goneBefore - made->goneAt.begin()) + int(heldIn.size()));
        made->trustOwnedCount += row->trustOwned ? 1 : 0;
        made->locatedCount += row->location.isEmpty() ? 0 : 1;
        if (sets) {
            const int set = setOfRecord(row->record, *sets, &adding, values);
            if (adding)
                sets = adding;
            if (size_t(set) >= made->setCounts.size())
                made->setCounts.resize(size_t(set) + 1, 0);
            ++made->setCounts[size_t(set)];
            setsIn.push_back({place, set});
        }
        textsIn.push_back({place, SearchTexts::compacted(row->searchText)});
        heldIn.push_back({place, row});
        cameById.push_back(row.get());
    }
    std::sort(cameById.begin(), cameById.end(), byIdOrder);
    std::vector<ChunkedList<const ListRow*>::Insert> byIdIn;
    for (const ListRow* row : cameById)
        byIdIn.push_back({before->byId.lowerBound(row->id, idBefore), row});

    const std::vector<std::size_t> goneAt(made->goneAt.begin(), made->goneAt.end());
    made->held = before->held.patched(goneAt, std::move(heldIn));
    made->texts = before->texts.patched(goneAt, std::move(textsIn));
    made->byId = before->byId.patched(goneById, std::move(byIdIn));
    if (sets)
        made->setOf = before->setOf.patched(goneAt, std::move(setsIn));
    made->sets = std::move(sets);
    made->anyTrustOwned = made->trustOwnedCount > 0;
    made->anyLocation = made->locatedCount > 0;
    setTabs(kind, *made);
    return made;
}

namespace {

// What tells a section's rows apart among its kind's: its filters.
using SectionKey = std::pair<std::optional<QString>, std::optional<QString>>;

SectionKey keyOf(const models::HomeSection& section)
{
    return {section.type, section.caliber};
}

// The rows last made for the sections of one kind, kept on the database worker beside the kind's
// rows: those of every section a list has open, and of the kClosedSectionsKept closed last.
using KeptSections = data::KeptWhileOpen<SectionKey, SectionRowsPtr>;

// The section's rows after the kind's read, made or patched from those kept, and kept. On the
// worker, one read at a time.
SectionRowsPtr rowsAfter(KeptSections& sections, const models::TableItemKind& kind, const models::HomeSection& section,
                         const models::ListRowsRead& read)
{
    const SectionKey key = keyOf(section);
    auto [rows, generation] = sections.kept(key);
    if (!rows || read.first || generation != read.generation) {
        const bool current = rows && !read.first && generation == read.after;
        rows = sectionRows(kind, section, read, current ? rows : nullptr);
    }
    sections.keep(key, rows, read.generation);
    return rows;
}

} // namespace

SectionRowsReading sectionRowsReading(data::AppDatabase& database, const models::TableItemKind& kind,
                                      models::HomeSection section)
{
    data::DatabaseWorker& worker = database.worker();
    const std::shared_ptr<KeptSections> sections = worker.kept().find<KeptSections>(
        &kind, [&worker] { return std::make_shared<KeptSections>(worker, kClosedSectionsKept); });
    std::shared_ptr<void> open = sections->open(keyOf(section));
    // The worker outlives every job it runs, and so the rows it keeps.
    return [kind = &kind, section = std::move(section), read = models::keptListRowsReading(database, kind),
            kept = sections.get(), open = std::move(open)](data::Connection& connection, const data::TableMarks& marks) {
        return rowsAfter(*kept, *kind, section, read(connection, marks));
    };
}

RowPlaces visiblePlaces(const SectionRows& section, const ListFilter& filter)
{
    RowPlaces all(section.held.size());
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
    models::ListRows::Cursor rows(section.held);
    SearchTexts::Cursor texts(section.texts);
    for (const int place : places)
        if (passes(*rows.at(std::size_t(place)), texts.at(std::size_t(place)), ready))
            visible.push_back(place);
    return visible;
}

ListRowRefs rowsAt(const SectionRows& section, const RowPlaces& places)
{
    ListRowRefs rows;
    rows.reserve(places.size());
    models::ListRows::Cursor held(section.held);
    for (const int place : places)
        rows.push_back(held.at(std::size_t(place)).get());
    return rows;
}

} // namespace ui
