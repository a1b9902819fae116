#pragma once

#include "app/data/free_where_made.h"
#include "app/data/patched_reader.h"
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
// freed where they were made (the database worker) once the last holder lets them go, wherever
// that is.
using CleaningEntries = std::shared_ptr<const CleaningEntryList>;

// What the cleaning watch reads of one kind's items: only what an entry needs, of the active
// items, newest update first (the later rowid first among equal times), each evaluated at now.
class CleaningEntryTraits {
public:
    using Row = CleaningEntry;
    struct Order {
        std::optional<double> updated; // the update time as a Julian day; none when it is not a time
        qint64 rowid = 0;
    };

    CleaningEntryTraits(const models::TableItemKind& kind, const data::TableDeclaration& table, int defaultIntervalDays);

    QString table() const { return table_; }
    QString everyRowSql() const { return everyRowSql_; }
    QString oneRowSql() const { return oneRowSql_; }
    QString keyAt(const data::Statement& statement) const;
    qint64 rowidAt(const data::Statement& statement) const;
    CleaningEntry make(const data::Statement& statement) const;
    static Order orderOf(const CleaningEntry& entry) { return {entry.updatedDay, entry.rowid}; }
    // As the SQL orders them: a later time first, no time after every time, then the later rowid.
    static bool before(const Order& a, const Order& b);
    // An entry is evaluated again whenever its row is read.
    static std::optional<CleaningEntry> unchanged(const Order&, const data::Statement&) { return std::nullopt; }

    // The time the entries made are evaluated at.
    QDateTime now;

private:
    const models::TableItemKind* kind_;
    QString table_;
    data::SelectedColumns columns_;
    QString everyRowSql_;
    QString oneRowSql_;
    int defaultIntervalDays_;
};

// Reads the cleaning entries of every active item of some kinds, kinds in order, keeping those of
// its last read: each kind's entries are patched by the rows the writes marked (see
// data::PatchedReader), and read whole again when the day, or the time zone, is no longer that of
// the read before. Used on the database worker only, one read at a time.
class CleaningEntriesReader {
public:
    using Kinds = std::vector<std::pair<const models::TableItemKind*, const data::TableDeclaration*>>;

    // The entries it reads are freed where madeOn says: on the worker that reads them.
    CleaningEntriesReader(const Kinds& kinds, int defaultIntervalDays, data::MadeOn madeOn);

    CleaningEntries read(data::Connection& connection, const data::TableMarks& marks, const QDateTime& now);

private:
    data::MadeOn madeOn_;
    std::vector<data::PatchedReader<CleaningEntryTraits>> kinds_;
    // The day and time zone the entries kept were evaluated in.
    QDate day_;
    QByteArray timeZone_;
};

} // namespace services
