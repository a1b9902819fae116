/*
 * Sorts the records of a backup and of the live collection into four groups for a merge: only
 * here, only in the backup, the same, or in conflict. For each data table, planTables builds a
 * TableComparison from the backup's rows, feeds it the live rows slice by slice, then has finish
 * append the results to one shared plan. The two public planners share this path and differ only
 * in whether the slices come from a map in memory or from paged queries. An unusable key throws,
 * so a partial plan is never returned.
 */
#include "app/services/backup/backup_merge_plan.h"

#include "app/data/connection.h"
#include "app/data/statement.h"
#include "app/services/backup/backup_exception.h"
#include "app/services/backup/backup_format.h"

#include <QHash>
#include <QSet>
#include <QRegularExpression>

#include <algorithm>
#include <functional>
#include <limits>

namespace services {

namespace {

const QString settingsTable = QStringLiteral("app_settings");
const QString deletedColumn = QStringLiteral("deleted");
const QString updatedColumn = QStringLiteral("updated_at");

// "42", "+7" and "0x1F" count as plain numbers. The pattern also matches "-5", but the second test
// takes out whatever contains a minus, so a negative number is not refused as a key.
bool isPlainNumber(const QString& key)
{
    static const QRegularExpression number(QStringLiteral("^(?:[+-]?[0-9]+|0[xX][0-9a-fA-F]+)$"));
    return number.match(key).hasMatch() && !key.contains(u'-');
}

// The record key of the row, trimmed; the sentence of the refusal when it cannot be used.
QString usableKey(const TableRows& rows, std::size_t at, qsizetype keyIndex, const QString& table)
{
    const std::vector<SqlValue>& row = rows.rows[at];
    // A missing key column arrives as index -1, and a row may be shorter than the column list.
    // Both become an empty key and get the "no stable id" refusal instead of reading out of range.
    const QString key = keyIndex < 0 || std::size_t(keyIndex) >= row.size()
                            ? QString()
                            : mergeText(std::optional<SqlValue>(row[std::size_t(keyIndex)]));
    if (key.isEmpty())
        throw BackupException(QStringLiteral("A %1 record has no stable id, so it cannot be merged.").arg(table));
    if (isPlainNumber(key))
        throw BackupException(QStringLiteral("A %1 record uses a plain number as its id. Merge only accepts the "
                                             "app's own ids, so nothing was changed.")
                                  .arg(table));
    return key;
}

BackupException repeatedKey(const QString& table)
{
    return BackupException(
        QStringLiteral("The backup has two %1 records with the same id, so it was not merged.").arg(table));
}

// Compares over the union of both column lists, so a column that only one side has is still looked
// at. The update time and the deleted mark are left out: rows that differ only in updated_at are
// the same, and the deleted mark is judged separately by difference.
bool sameDetails(const QString& table, const MergeRow& a, const MergeRow& b)
{
    QStringList columns = a.columns;
    for (const QString& column : b.columns) {
        if (!columns.contains(column))
            columns.append(column);
    }
    return std::all_of(columns.cbegin(), columns.cend(), [&](const QString& column) {
        return column == updatedColumn || column == deletedColumn ||
               sameMergeValue(table, column, a.value(column), b.value(column));
    });
}

// No value means the records are the same. Details outrank the deleted mark: if the live row is
// deleted and its name differs too, the result is details; with equal details it is deletedHere.
std::optional<MergeDifference> difference(const QString& table, const MergeRow& local, const MergeRow& incoming)
{
    if (!sameDetails(table, local, incoming))
        return MergeDifference::details;
    const bool deletedHere = rowIsDeleted(local);
    if (deletedHere == rowIsDeleted(incoming))
        return std::nullopt;
    return deletedHere ? MergeDifference::deletedHere : MergeDifference::deletedInBackup;
}

QString label(const QString& table, const MergeRow& a, const MergeRow& b)
{
    // The column order decides before the side does. If a has only a model and b has a name, b's
    // name is shown, because both sides are tried for "name" before "model" is reached.
    for (const char* column : {"name", "make", "model", "caliber", "brand", "original_name", "key"}) {
        const QString name = QString::fromLatin1(column);
        QString text = mergeText(a.value(name));
        if (text.isEmpty())
            text = mergeText(b.value(name));
        if (!text.isEmpty())
            return backupTableLabel(table) + QStringLiteral(": ") + text;
    }
    return backupTableLabel(table);
}

QString differenceSuffix(MergeDifference kind)
{
    switch (kind) {
    case MergeDifference::details: return {};
    case MergeDifference::deletedHere: return QStringLiteral(" — deleted on this device, still in the backup");
    case MergeDifference::deletedInBackup: return QStringLiteral(" — deleted in the backup, still on this device");
    }
    return {};
}

// One table compared: the backup's rows indexed by key, the live rows fed a slice at a time and
// matched against them, so that only a slice of the live side is held at once. What it finds is
// kept with its key and put in key order at the end.
class TableComparison {
public:
    TableComparison(QString table, const TableRows& backup)
        : table_(std::move(table)), keyColumn_(mergeKeyColumn(table_)), backup_(backup), matched_(backup.rows.size())
    {
        // The live side's keys are checked first: a refusal of the backup's waits until they were.
        try {
            const qsizetype keyIndex = backup_.columns.indexOf(keyColumn_);
            backupIndex_.reserve(qsizetype(backup_.rows.size()));
            for (std::size_t at = 0; at < backup_.rows.size(); ++at) {
                const QString key = usableKey(backup_, at, keyIndex, table_);
                // Two backup rows with one key would leave it unclear which of them a live record
                // is matched with.
                if (backupIndex_.contains(key))
                    throw repeatedKey(table_);
                backupIndex_.insert(key, at);
            }
        } catch (const BackupException&) {
            // Indexing stops at the first bad key, so the index may be incomplete from here on.
            // That does no harm to the result, since finish rethrows this before it adds anything
            // to the plan.
            backupRefusal_ = std::current_exception();
        }
    }

    void compareLive(const TableRows& slice)
    {
        const qsizetype keyIndex = slice.columns.indexOf(keyColumn_);
        for (std::size_t at = 0; at < slice.rows.size(); ++at) {
            const QString key = usableKey(slice, at, keyIndex, table_);
            // The set spans all slices of the table, so a key repeated in a later slice is caught
            // as well.
            if (liveKeys_.contains(key))
                throw repeatedKey(table_);
            liveKeys_.insert(key);
            const auto there = backupIndex_.constFind(key);
            if (there == backupIndex_.constEnd()) {
                MergeRow here = mergeRowAt(slice, at);
                QString shown = label(table_, here, {});
                onlyHere_.emplace_back(key, BackupSideRecord{std::move(shown), std::move(here)});
                continue;
            }
            // Marked whether or not the two rows agree; finish takes the unmarked backup rows as
            // the ones missing here.
            matched_[*there] = true;
            MergeRow here = mergeRowAt(slice, at);
            MergeRow incoming = mergeRowAt(backup_, *there);
            if (const std::optional<MergeDifference> kind = difference(table_, here, incoming)) {
                // The text has to be built before the next statement moves both rows away.
                QString shown = label(table_, here, incoming) + differenceSuffix(*kind);
                conflicts_.push_back({table_, key, std::move(here), std::move(incoming), std::move(shown), *kind});
            } else {
                ++same_;
            }
        }
    }

    // Adds what was found to the plan, in key order; throws the backup's refusal first.
    void finish(BackupMergePlan& plan)
    {
        if (backupRefusal_)
            std::rethrow_exception(backupRefusal_);
        // Keys are unique within a side by now, so comparing them alone gives one fixed order.
        const auto byKey = [](const auto& a, const auto& b) { return a.first < b.first; };
        std::sort(onlyHere_.begin(), onlyHere_.end(), byKey);
        for (auto& [key, record] : onlyHere_)
            plan.onlyHere.push_back(std::move(record));
        plan.onlyHereCount += int(onlyHere_.size());

        std::vector<std::pair<QString, std::size_t>> onlyInBackup;
        // A hash has no useful iteration order, so the unmatched rows are collected first and
        // sorted before they reach the plan.
        for (auto entry = backupIndex_.constBegin(); entry != backupIndex_.constEnd(); ++entry) {
            if (!matched_[entry.value()])
                onlyInBackup.emplace_back(entry.key(), entry.value());
        }
        std::sort(onlyInBackup.begin(), onlyInBackup.end(), byKey);
        for (const auto& [key, at] : onlyInBackup) {
            MergeRow there = mergeRowAt(backup_, at);
            // The row is copied here because the write below takes it over. Only these records get
            // a write; conflicts get none, as they wait for the user's choice.
            plan.onlyInBackup.push_back({label(table_, {}, there), there});
            plan.writes.push_back({false, table_, std::move(there)});
        }
        plan.onlyInBackupCount += int(onlyInBackup.size());

        std::sort(conflicts_.begin(), conflicts_.end(),
                  [](const BackupConflict& a, const BackupConflict& b) { return a.id < b.id; });
        std::move(conflicts_.begin(), conflicts_.end(), std::back_inserter(plan.conflicts));
        plan.sameCount += same_;
    }

private:
    QString table_;
    QString keyColumn_;
    // Borrowed, not copied: the backup's rows must outlive the comparison, because the index holds
    // positions in them.
    const TableRows& backup_;
    QHash<QString, std::size_t> backupIndex_;
    std::exception_ptr backupRefusal_;
    // One flag per backup row, by its position in backup_.
    std::vector<bool> matched_;
    QSet<QString> liveKeys_;
    std::vector<std::pair<QString, BackupSideRecord>> onlyHere_;
    std::vector<BackupConflict> conflicts_;
    int same_ = 0;
};

// Compares every data table, each fed its live rows by slices(table, compare).
using LiveSlices = std::function<void(const QString& table, const std::function<void(const TableRows&)>& compare)>;

// Each table gets its own comparison, so the same id in two tables does not clash. The slices must
// all be fed before finish, which would otherwise report live records as missing.
BackupMergePlan planTables(const TableMap& backupTables, const LiveSlices& slices)
{
    BackupMergePlan plan;
    // Stands in for a table the backup lacks, and lives outside the loop because the comparison
    // keeps a reference to it.
    const TableRows none;
    for (const QString& table : backupFormat::dataTables()) {
        const auto backup = backupTables.constFind(table);
        TableComparison comparison(table, backup == backupTables.constEnd() ? none : *backup);
        slices(table, [&comparison](const TableRows& slice) { comparison.compareLive(slice); });
        comparison.finish(plan);
    }
    return plan;
}

} // namespace

bool rowIsDeleted(const MergeRow& row)
{
    return mergeText(row.value(deletedColumn)) == QLatin1String("1");
}

QString backupTableLabel(const QString& table)
{
    static const QHash<QString, QString> labels{
        {QStringLiteral("firearms"), QStringLiteral("Firearm")},
        {QStringLiteral("suppressors"), QStringLiteral("Suppressor")},
        {QStringLiteral("bows"), QStringLiteral("Bow")},
        {QStringLiteral("ammo_lots"), QStringLiteral("Ammo")},
        {QStringLiteral("accessories"), QStringLiteral("Accessory")},
        {QStringLiteral("photos"), QStringLiteral("Photo")},
        {QStringLiteral("documents"), QStringLiteral("Document")},
        {QStringLiteral("ammo_changes"), QStringLiteral("Ammo count")},
        {QStringLiteral("cleaning_logs"), QStringLiteral("Cleaning note")},
        {QStringLiteral("round_logs"), QStringLiteral("Ammo used")},
        {QStringLiteral("app_settings"), QStringLiteral("Setting")},
        {QStringLiteral("trusts"), QStringLiteral("Gun trust")},
    };
    return labels.value(table, table);
}

QString mergeKeyColumn(const QString& table)
{
    return table == settingsTable ? QStringLiteral("key") : QStringLiteral("id");
}

BackupMergePlan planBackupMerge(const TableMap& backupTables, const TableMap& liveTables)
{
    // The whole live table is one slice. A table missing from the map is never fed, so all its
    // backup records count as only in the backup.
    return planTables(backupTables, [&liveTables](const QString& table, const auto& compare) {
        if (const auto live = liveTables.constFind(table); live != liveTables.constEnd())
            compare(*live);
    });
}

// sliceRows must be at least 1: with 0 the first query returns nothing and the table is taken to
// have no live rows.
BackupMergePlan planBackupMergeOn(data::Connection& connection, const TableMap& backupTables, int sliceRows)
{
    return planTables(backupTables, [&connection, sliceRows](const QString& table, const auto& compare) {
        // The row id comes last so that the columns before it are those of "SELECT *".
        data::Statement select = connection.prepare(
            QStringLiteral("SELECT *, rowid FROM %1 WHERE rowid > ? ORDER BY rowid LIMIT ?;").arg(backupFormat::quoted(table)));
        // Pages by the last row id seen, not by an offset. With row ids 1 to 2500 and slices of
        // 1000, after becomes 1000, then 2000, and the third slice of 500 ends the loop.
        for (qint64 after = std::numeric_limits<qint64>::min();;) {
            select.bind(1, after).bind(2, qint64(sliceRows));
            TableRows slice = readRows(select);
            // SQLite refuses new bindings on a statement that has been stepped and not reset.
            select.reset();
            if (slice.rows.empty())
                return;
            after = std::get<qint64>(slice.rows.back().back());
            // The row id only served the paging. Left in, it would be compared as one more detail
            // of the live record.
            slice.columns.removeLast();
            for (std::vector<SqlValue>& row : slice.rows)
                row.pop_back();
            compare(slice);
            // A short slice is the last one, which saves a query. When the row count is an exact
            // multiple of sliceRows, the empty slice above ends the loop instead.
            if (slice.rows.size() < std::size_t(sliceRows))
                return;
        }
    });
}

} // namespace services
