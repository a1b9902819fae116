/*
 * Lists what differs between the two sides of a merge conflict, as labelled text for display. The
 * columns of both rows are joined and sorted, both values are turned into text, and a line is made
 * where the texts differ.
 */
#include "app/services/backup/backup_field_diffs.h"

#include <QHash>

#include <algorithm>

namespace services {

namespace {

QString fieldLabel(const QString& column)
{
    static const QHash<QString, QString> labels{
        {QStringLiteral("deleted"), QStringLiteral("Deleted")},
        {QStringLiteral("serial_number"), QStringLiteral("Serial number")},
        {QStringLiteral("file_name"), QStringLiteral("Stored file")},
        {QStringLiteral("original_name"), QStringLiteral("File name")},
        {QStringLiteral("disposition_reason"), QStringLiteral("Archive reason")},
        {QStringLiteral("archived"), QStringLiteral("Archived")},
    };
    if (const auto found = labels.constFind(column); found != labels.constEnd())
        return *found;
    // Columns without an entry above get a label made from their name: barrel_length becomes
    // "Barrel length".
    QString label = column;
    label.replace(u'_', u' ');
    if (!label.isEmpty())
        label[0] = label[0].toUpper();
    return label;
}

} // namespace

std::vector<FieldDifference> backupFieldDiffs(const BackupConflict& conflict)
{
    // Starts from the local columns and adds those found only in the backup, so a column present
    // on one side alone is compared too.
    QStringList columns = conflict.local.columns;
    for (const QString& column : conflict.incoming.columns) {
        if (!columns.contains(column))
            columns.append(column);
    }
    std::sort(columns.begin(), columns.end(), [](const QString& a, const QString& b) { return a < b; });
    static const QStringList skipped{QStringLiteral("id"), QStringLiteral("created_at"), QStringLiteral("updated_at"),
                                     QStringLiteral("key")};
    std::vector<FieldDifference> lines;
    for (const QString& column : columns) {
        if (skipped.contains(column))
            continue;
        QString here = mergeColumnText(conflict.table, column, conflict.local.value(column));
        QString there = mergeColumnText(conflict.table, column, conflict.incoming.value(column));
        // The comparison is on the displayed text and not on the stored values. Two values that
        // read the same give no line, so the user never sees a difference with identical sides.
        if (here != there)
            lines.push_back({fieldLabel(column), std::move(here), std::move(there)});
    }
    return lines;
}

} // namespace services
