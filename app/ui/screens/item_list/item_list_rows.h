#pragma once

#include "app/data/record.h"
#include "app/data/repository.h"
#include "app/models/home_layout.h"
#include "app/models/item_kind.h"
#include "app/models/list_rows.h"
#include "app/ui/screens/item_list/search_texts.h"
#include "app/util/chunked_list.h"

#include <QHash>
#include <QMap>
#include <QString>
#include <QStringList>

#include <functional>
#include <memory>
#include <vector>

// What the item list computes from the delivered rows: the filters applied per keystroke, the
// storage locations and the tabs. Pure computations over values; the screen only draws their
// results.
namespace ui {

// The trust filter's two values that are not trust ids; the leading U+0000 keeps them apart
// from every id.
inline const QString kAnyTrustFilter = QChar(0) + QStringLiteral("any-trust");
inline const QString kIndividualTrustFilter = QChar(0) + QStringLiteral("individual");

// "1 firearm deleted", "3 firearms deleted": the count with the kind's singular or plural name in
// lower case, then the suffix. An empty suffix leaves a trailing blank for the caller to trim.
QString countText(const models::ItemKind& kind, int count, const QString& suffix);

using models::ListRow;
using ListRowRefs = std::vector<const ListRow*>;

// The three filters of the list: a storage location, a trust filter (a trust id or one of the two
// values above) and the search words. Empty means no filter. The search words are also looked
// for in the name of a trust-owned row's trust.
struct ListFilter {
    QString location;
    QString trust;
    QStringList words; // the query lower-cased, split at runs of white space
    // The trusts' names in lower case, by trust id.
    QHash<QString, QString> trustNames{};

    // The words of a search query.
    static QStringList wordsOf(const QString& query);
    // The lower-cased names of trustNames (by trust id).
    static QHash<QString, QString> lowerCaseNames(const QMap<QString, QString>& trustNames);
};

// The row passes the location, the trust and the words, in this order.
bool matchesFilter(const ListRow& row, const ListFilter& filter);

// True when every row that passes next also passes previous: the same location, trust filter and
// trust names, and each word of previous inside a word of next (as when a character is typed), so
// that next can be applied to the rows previous left.
bool narrows(const ListFilter& next, const ListFilter& previous);

// The storage locations of the rows, each trimmed, blank ones skipped, one entry per lower-case
// form (the first form met), sorted by the lower-case form.
QStringList storageLocations(const ListRowRefs& rows);
QStringList storageLocations(const models::ListRows& rows);

// The tabs of the list: none for a kind without groups or for no rows; else "All" and then each
// group's label, with the rows (as indexes into the given rows, ascending) of each group.
struct ListTabs {
    QStringList labels;                // "All" first when there are groups
    std::vector<std::vector<int>> rows; // per label after "All"
    // The tab's text: "All (12)", the short group label and its count.
    QString tabText(int index, int allCount) const;
};
ListTabs listTabs(const models::ItemKind& kind, const ListRowRefs& rows);

// The sets of values a kind's rows are grouped by (a firearm's type; an ammunition lot's calibre
// beside its type), each met once, by the text of its values; shared by a section's rows and those
// patched from them, and copied only when a new set comes.
struct GroupSets {
    QStringList keys;
    QHash<QString, int> indexOf;
    data::RecordList records; // the values of each set, and its index under "place"
};

// The tabs of a section's rows: "All" first when there are groups, then each group's label, and
// how many rows each group holds.
struct SectionTabs {
    QStringList labels;
    std::vector<int> counts; // per label after "All"
    // The tab's text: "All (12)", the short group label and its count.
    QString tabText(int index, int allCount) const;
};

// The rows of one list, made on the database worker from the kind's rows with each delivery, so
// that the list only draws them: the section's rows in the list's order, their search texts, the
// tabs, and what the filter buttons ask of them. After a write they are patched from the rows
// before: the rows that stayed keep their search texts and groups in chunks shared with the rows
// before, and only the rows that came are looked at.
struct SectionRows {
    models::ListRows held; // the section's rows
    SearchTexts texts;     // the rows' search texts, by place
    SectionTabs tabs;
    bool anyTrustOwned = false;
    bool anyLocation = false;
    // The row of that id; null when the section has none.
    const ListRow* rowOf(const QString& id) const;
    // The tab group (an index into tabs.counts) of the row at place; -1 without tabs.
    int groupAt(std::size_t place) const;
    // The places of the rows of the tab group, ascending.
    std::vector<int> placesOf(int group) const;

    // Patched from the rows at patchedFrom (only compared, never followed but by the list that
    // drew them): the places there of the rows gone, and the places here of the rows that came,
    // each ascending. Else null.
    const SectionRows* patchedFrom = nullptr;
    std::vector<int> goneAt;
    std::vector<int> cameAt;
    // The place here of the row at place in the rows patched from; -1 for a row gone.
    int placeOfOld(int place) const;

    // The rows ordered by id, for rowOf; the set of each row's group values and the rows of each
    // set; the group of each set present (-1 for none); the rows trust-owned and with a location.
    ChunkedList<const ListRow*> byId;
    ChunkedList<int> setOf;
    std::shared_ptr<const GroupSets> sets;
    std::vector<int> setCounts;
    std::vector<int> groupOfSet;
    int trustOwnedCount = 0;
    int locatedCount = 0;
};
using SectionRowsPtr = std::shared_ptr<const SectionRows>;
SectionRowsPtr sectionRows(const models::TableItemKind& kind, const models::HomeSection& section,
                           const models::ListRows& rows);
// The section's rows after a read: patched from those before when the read changed few rows,
// else made anew from every row read. Before are the section's rows as of the read that came
// before this one (read.after), or null.
SectionRowsPtr sectionRows(const models::TableItemKind& kind, const models::HomeSection& section,
                           const models::ListRowsRead& read, const SectionRowsPtr& before);
// The read behind a list's live rows, for a live query of the kind's table: the kind's rows read
// again as the marks say, and the section's rows patched from those made last for the section.
// Those are kept on the database worker while a list of the section is open (while the reading
// or a copy of it lives), and for the kClosedSectionsKept sections of the kind closed last: a list
// opened again takes them as they are when nothing was written since, or patches them with what
// was, unless another section's read took the kind's rows past writes they did not follow.
using SectionRowsReading = std::function<SectionRowsPtr(data::Connection&, const data::TableMarks&)>;
SectionRowsReading sectionRowsReading(data::AppDatabase& database, const models::TableItemKind& kind,
                                      models::HomeSection section);
// How many sections of a kind no list has open keep their rows: the last closed.
inline constexpr int kClosedSectionsKept = 2;

// The places of a section's rows that pass the filter, in their order: matchesFilter of each row,
// with the filter made ready once for all of them. Of all the section's rows, or of those at the
// given places (ascending); rows known to pass an earlier filter that the filter narrows are
// looked at only for the words the earlier filter did not have.
using RowPlaces = std::vector<int>;
RowPlaces visiblePlaces(const SectionRows& section, const ListFilter& filter);
RowPlaces visiblePlaces(const SectionRows& section, const RowPlaces& places, const ListFilter& filter,
                        const ListFilter* passed = nullptr);
// The rows at the places.
ListRowRefs rowsAt(const SectionRows& section, const RowPlaces& places);

} // namespace ui
