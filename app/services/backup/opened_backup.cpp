/*
 * Settles the stored file names that a backup's rows carry and turns away backups of another
 * profile. A rename takes precedence over the safe bare name, which safeStoredNameValue works out
 * for a single value.
 */
#include "app/services/backup/opened_backup.h"

#include "app/data/attachment_files.h"
#include "app/services/backup/backup_exception.h"
#include "app/services/backup/backup_format.h"

namespace services {

void retargetStoredNames(TableMap& tables, const QHash<QString, QString>& renames)
{
    for (const QString& name : {QStringLiteral("photos"), QStringLiteral("documents")}) {
        auto table = tables.find(name);
        if (table == tables.end())
            continue;
        const qsizetype column = table->columns.indexOf(QStringLiteral("file_name"));
        if (column < 0)
            continue;
        for (std::vector<SqlValue>& row : table->rows) {
            SqlValue& value = row[std::size_t(column)];
            if (!std::holds_alternative<QString>(value))
                continue;
            // This reference points into the value that both branches overwrite, so it must not be
            // read after the assignment.
            const QString& stored = std::get<QString>(value);
            if (renames.contains(stored))
                value = renames.value(stored);
            else
                value = safeStoredNameValue(value);
        }
    }
}

bool namesStoredFiles(const QString& table)
{
    return table == QLatin1String("photos") || table == QLatin1String("documents");
}

SqlValue safeStoredNameValue(const SqlValue& value)
{
    if (!std::holds_alternative<QString>(value))
        return value;
    // A text without a safe form comes back unchanged, so the result can still be an unsafe name.
    return data::safeStoredFileName(std::get<QString>(value)).value_or(std::get<QString>(value));
}

void assertBackupProfileAllowed(const std::optional<QString>& profile)
{
    // A backup that names no profile passes like a normal one.
    if (!profile || *profile == QLatin1String(backupFormat::normalProfile))
        return;
    throw BackupException(
        QStringLiteral("This backup belongs to the other Quelbrook profile (%1). Nothing was changed.").arg(*profile));
}

} // namespace services
