#pragma once

#include "app/data/table_marks.h"
#include "app/data/table_writes.h"
#include "app/models/item_kind.h"
#include "app/services/cleaning_status.h"

#include <QByteArray>
#include <QDate>
#include <QDateTime>

#include <memory>
#include <optional>
#include <vector>

namespace data {
class Connection;
class Statement;
} // namespace data

namespace services {

// Cleaning entries as one watch delivers them: never changed afterwards, so shared as they are;
// freed on a worker once the last holder lets them go, wherever that is.
using CleaningEntries = std::shared_ptr<const std::vector<CleaningEntry>>;

// Reads the cleaning entries of every active item of some kinds, keeping those of its last read:
// of each kind only what an entry needs, kinds in order, each kind's items newest update first
// (the later rowid first among equal times), evaluated at the time given. A read after writes
// reads again only the rows the writes marked, each by its rowid: a row still active is evaluated
// again, one gone or archived leaves, every other entry is the one before. A kind is read whole on
// the first read, when its table is marked whole, or when more than an eighth of its rows were
// marked. The entries kept are evaluated again from their rows when the day, or the time zone,
// is no longer that of the read before. Used on the database worker only, one read at a time.
class CleaningEntriesReader {
public:
    using Kinds = std::vector<std::pair<const models::TableItemKind*, const data::TableDeclaration*>>;

    CleaningEntriesReader(const Kinds& kinds, int defaultIntervalDays);

    CleaningEntries read(data::Connection& connection, const data::TableMarks& marks, const QDateTime& now);

private:
    // Where an entry sits in its kind's order.
    struct Place {
        std::optional<double> updated; // the update time as a Julian day; none when it is not a time
        qint64 rowid = 0;
        bool operator==(const Place&) const = default;
    };
    static bool comesBefore(const Place& a, const Place& b);

    struct Kind {
        const models::TableItemKind* kind;
        QString table;
        data::SelectedColumns columns;
        QString everyRowSql;
        QString oneRowSql;
    };
    // The entries of one kind being made, with their places.
    struct Made {
        std::vector<CleaningEntry>& entries;
        std::vector<Place>& places;
    };

    Place placeOf(const Kind& kind, const data::Statement& statement) const;
    void readEvery(data::Connection& connection, const Kind& kind, const QDateTime& now, Made made) const;
    void readMarked(data::Connection& connection, const Kind& kind, const std::vector<qint64>& marked,
                    std::size_t begin, std::size_t end, bool sameDay, const QDateTime& now, Made made) const;

    std::vector<Kind> kinds_;
    int defaultIntervalDays_;

    // The last read: its entries, their places, where each kind's entries end, and the day and
    // time zone they were evaluated in.
    CleaningEntries entries_;
    std::vector<Place> places_;
    std::vector<std::size_t> ends_;
    QDate day_;
    QByteArray timeZone_;
};

} // namespace services
