#pragma once

#include <QString>
#include <QStringList>

namespace services {

class SqliteFile;

// The backup file: an SQLite database in the SQLCipher 4 scheme of SQLite3 Multiple Ciphers,
// holding backup_meta, photo_files and the thirteen data tables of the collection.
namespace backupFormat {

inline constexpr int formatVersion = 1;
inline constexpr char appName[] = "Quelbrook";
inline constexpr char normalProfile[] = "normal";
inline constexpr char fileExtension[] = "oxbackup";
// Beside a file while it is written: the work file's suffix.
inline constexpr char workSuffix[] = ".part";

inline const QString metaTable = QStringLiteral("backup_meta");
inline const QString filesTable = QStringLiteral("photo_files");
inline const QString createMeta =
    QStringLiteral("CREATE TABLE backup_meta (key TEXT PRIMARY KEY, value TEXT NOT NULL);");
inline const QString createFiles =
    QStringLiteral("CREATE TABLE photo_files (file_name TEXT PRIMARY KEY, data BLOB NOT NULL);");

namespace metaKey {
inline const QString format = QStringLiteral("format");
inline const QString app = QStringLiteral("app");
inline const QString appVersion = QStringLiteral("app_version");
inline const QString schemaVersion = QStringLiteral("schema_version");
inline const QString createdAt = QStringLiteral("created_at");
inline const QString photoCount = QStringLiteral("photo_count");
inline const QString profile = QStringLiteral("profile");
} // namespace metaKey

// The thirteen data tables in the order they are created, filled and read.
const QStringList& dataTables();

// The name in double quotes, each double quote inside it doubled.
QString quoted(const QString& identifier);

// The pass phrase as the library receives it: the password's UTF-8 bytes as lowercase hex.
QString hexKeyText(const QString& password);

// Keys a freshly opened connection: the cipher check ("Encryption is not available on this
// device." without one), the SQLCipher scheme, its version 4 settings and the pass phrase.
// Nothing else is set; a wrong password shows only at the first read.
void keyConnection(SqliteFile& file, const QString& password);

} // namespace backupFormat
} // namespace services
