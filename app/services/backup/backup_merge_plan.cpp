#include "app/services/backup/backup_merge_plan.h"

#include "app/services/backup/backup_exception.h"
#include "app/services/backup/backup_format.h"

#include <QHash>
#include <QRegularExpression>

#include <algorithm>

namespace services {

namespace {

const QString settingsTable = QStringLiteral("app_settings");
const QString deletedColumn = QStringLiteral("deleted");
const QString updatedColumn = QStringLiteral("updated_at");

// Record key to row, for one side of one table.
using RowIndex = QHash<QString, MergeRow>;

bool isPlainNumber(const QString& key)
{
    static const QRegularExpression number(QStringLiteral("^(?:[+-]?[0-9]+|0[xX][0-9a-fA-F]+)$"));
    return number.match(key).hasMatch() && !key.contains(u'-');
}

RowIndex index(const TableRows& rows, const QString& keyColumn, const QString& table)
{
    RowIndex indexed;
    for (std::size_t at = 0; at < rows.rows.size(); ++at) {
        MergeRow row = mergeRowAt(rows, at);
        const std::optional<SqlValue> keyValue = row.value(keyColumn);
        const QString key = mergeText(keyValue);
        if (key.isEmpty())
            throw BackupException(QStringLiteral("A %1 record has no stable id, so it cannot be merged.").arg(table));
        if (isPlainNumber(key))
            throw BackupException(QStringLiteral("A %1 record uses a plain number as its id. Merge only accepts the "
                                                 "app's own ids, so nothing was changed.")
                                      .arg(table));
        if (indexed.contains(key))
            throw BackupException(
                QStringLiteral("The backup has two %1 records with the same id, so it was not merged.").arg(table));
        indexed.insert(key, std::move(row));
    }
    return indexed;
}

bool sameDetails(const MergeRow& a, const MergeRow& b)
{
    QStringList columns = a.columns;
    for (const QString& column : b.columns) {
        if (!columns.contains(column))
            columns.append(column);
    }
    return std::all_of(columns.cbegin(), columns.cend(), [&](const QString& column) {
        return column == updatedColumn || column == deletedColumn ||
               mergeText(a.value(column)) == mergeText(b.value(column));
    });
}

std::optional<MergeDifference> difference(const MergeRow& local, const MergeRow& incoming)
{
    if (!sameDetails(local, incoming))
        return MergeDifference::details;
    const bool deletedHere = rowIsDeleted(local);
    if (deletedHere == rowIsDeleted(incoming))
        return std::nullopt;
    return deletedHere ? MergeDifference::deletedHere : MergeDifference::deletedInBackup;
}

QString label(const QString& table, const MergeRow& a, const MergeRow& b)
{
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
    BackupMergePlan plan;
    const TableRows none;
    for (const QString& table : backupFormat::dataTables()) {
        const QString keyColumn = mergeKeyColumn(table);
        const RowIndex live = index(liveTables.value(table, none), keyColumn, table);
        const RowIndex backup = index(backupTables.value(table, none), keyColumn, table);
        QStringList keys = live.keys();
        for (auto key = backup.keyBegin(); key != backup.keyEnd(); ++key) {
            if (!live.contains(*key))
                keys.append(*key);
        }
        std::sort(keys.begin(), keys.end(), [](const QString& a, const QString& b) { return a < b; });
        for (const QString& key : keys) {
            const auto here = live.constFind(key);
            const auto there = backup.constFind(key);
            if (there == backup.constEnd()) {
                plan.onlyHere.push_back({label(table, *here, {}), *here});
                ++plan.onlyHereCount;
            } else if (here == live.constEnd()) {
                plan.onlyInBackup.push_back({label(table, {}, *there), *there});
                plan.writes.push_back({false, table, *there});
                ++plan.onlyInBackupCount;
            } else if (const std::optional<MergeDifference> kind = difference(*here, *there)) {
                plan.conflicts.push_back(
                    {table, key, *here, *there, label(table, *here, *there) + differenceSuffix(*kind), *kind});
            } else {
                ++plan.sameCount;
            }
        }
    }
    return plan;
}

} // namespace services
