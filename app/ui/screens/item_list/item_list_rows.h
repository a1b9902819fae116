#pragma once

#include "app/data/record.h"
#include "app/data/repository.h"
#include "app/models/item_kind.h"

#include <QMap>
#include <QString>
#include <QStringList>

#include <vector>

// What the item list computes from the delivered rows: each row's search text made once per
// delivery, the filters applied per keystroke, the sort, the storage locations and the tabs.
// Pure computations over values; the screen only draws their results.
namespace ui {

// The trust filter's two values that are not trust ids; the leading U+0000 keeps them apart
// from every id.
inline const QString kAnyTrustFilter = QChar(0) + QStringLiteral("any-trust");
inline const QString kIndividualTrustFilter = QChar(0) + QStringLiteral("individual");

// "1 firearm deleted", "3 firearms deleted": the count with the kind's singular or plural name in
// lower case, then the suffix. An empty suffix leaves a trailing blank for the caller to trim.
QString countText(const models::ItemKind& kind, int count, const QString& suffix);

// A row's search text: the plain text of each catalogue field's value in catalogue order (text
// as is, numbers in decimal, true or false, nothing when absent), then the trust's name for a
// trust-owned row whose trust is named; joined with single blanks.
QString rowSearchText(const models::ItemKind& kind, const data::Record& row, const QMap<QString, QString>& trustNames);

// One delivered row with what the filters and the sort read of it, made once per delivery. It
// points into the delivered records, which outlive it.
struct ListRow {
    const data::Record* record = nullptr;
    QString id;
    QString title;
    QString sortKey;     // the title in lower case
    QString searchText;  // rowSearchText in lower case
    QString location;    // storageLocation trimmed and lower-cased
    bool trustOwned = false;
    QString trustId;
};

// Without search texts the rows' searchText stays empty.
std::vector<ListRow> prepareRows(const models::ItemKind& kind, const data::RecordList& rows,
                                 const QMap<QString, QString>& trustNames, bool withSearchTexts = true);

// The three filters of the list: a storage location, a trust filter (a trust id or one of the two
// values above) and the search words. Empty means no filter.
struct ListFilter {
    QString location;
    QString trust;
    QStringList words; // the query lower-cased, split at runs of white space

    // The words of a search query.
    static QStringList wordsOf(const QString& query);
};

// The row passes the location, the trust and the words, in this order.
bool matchesFilter(const ListRow& row, const ListFilter& filter);

// The rows that pass the filter, sorted: ammunition lots by compareAmmoLots, other kinds by the
// lower-cased title.
std::vector<const ListRow*> visibleRows(const models::ItemKind& kind, const std::vector<const ListRow*>& rows,
                                        const ListFilter& filter);

// The storage locations of the rows, each trimmed, blank ones skipped, one entry per lower-case
// form (the first form met), sorted by the lower-case form.
QStringList storageLocations(const data::RecordList& rows);

// The tabs of the list: none for a kind without groups or for no rows; else "All" and then each
// group's label, with the rows (as indexes into the prepared rows) of each group.
struct ListTabs {
    QStringList labels;                // "All" first when there are groups
    std::vector<std::vector<int>> rows; // per label after "All"
    // The tab's text: "All (12)", the short group label and its count.
    QString tabText(int index, int allCount) const;
};
ListTabs listTabs(const models::ItemKind& kind, const std::vector<ListRow>& rows);

} // namespace ui
