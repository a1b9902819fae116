#pragma once

#include "app/services/backup/table_rows.h"

#include <QDateTime>
#include <QHash>
#include <QString>

#include <optional>

namespace services {

// A backup read into memory: its data tables and the folder its stored files were extracted to.
struct OpenedBackup {
    std::optional<QDateTime> createdAt; // UTC; none when the file gives no readable time
    TableMap tables;                    // only the data tables the file holds
    QString stagingPath;
};

// Gives the file_name of every photos and documents row the name its file was extracted under:
// the rename when there is one, else its safe bare name; a name with no safe form stays.
void retargetStoredNames(TableMap& tables, const QHash<QString, QString>& renames);
// The tables whose rows name stored files in their file_name column.
bool namesStoredFiles(const QString& table);
// A file_name value as a replace writes it: a text as its safe bare name when it has one.
SqlValue safeStoredNameValue(const SqlValue& value);

// Fails unless the profile is none or "normal", with the sentence that names it.
void assertBackupProfileAllowed(const std::optional<QString>& profile);

} // namespace services
