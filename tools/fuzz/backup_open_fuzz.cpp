// Fuzz target for opening a backup: the input is taken as the decrypted database image of a
// backup file (keying skipped) and goes through the untrusted-connection guards, the meta checks,
// the table reading and the extraction of stored files into a staging folder.
//
// Built by tools/fuzz.sh against the instrumented application library, whose one copy of SQLite
// also serves the deserialising here.
#include "app/data/database_error.h"
#include "app/services/backup/backup_content.h"
#include "app/services/backup/backup_exception.h"
#include "app/services/backup/sqlite_file.h"
#include "app/services/backup/staging_folder.h"
#include "app/util/file_system_error.h"

#include <QCoreApplication>
#include <QDir>

#include <sqlite3.h>

#include <cstdint>
#include <cstring>

namespace {

QString stagingFolder()
{
    static const QString folder =
        QDir::temp().filePath(QStringLiteral("backup_open_fuzz-%1").arg(QCoreApplication::applicationPid()));
    return folder;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace services;
    try {
        makeFreshPrivateFolder(stagingFolder());
        SqliteFile file(QStringLiteral(":memory:"), SqliteFile::Mode::readWriteCreate);
        guardUntrustedConnection(file);
        auto* image = static_cast<unsigned char*>(sqlite3_malloc64(size ? size : 1));
        if (!image)
            return 0;
        if (size)
            std::memcpy(image, data, size);
        if (sqlite3_deserialize(file.handle(), "main", image, sqlite3_int64(size), sqlite3_int64(size),
                                SQLITE_DESERIALIZE_FREEONCLOSE | SQLITE_DESERIALIZE_READONLY)
            != SQLITE_OK)
            return 0;
        limitUntrustedConnection(file);
        readBackupContent(file, stagingFolder(), 14, std::nullopt, {}, nullptr);
    } catch (const BackupException&) {
    } catch (const data::DatabaseError&) {
    } catch (const FileSystemError&) {
    }
    // Nothing may be written beside the staging folder: every extracted name is a bare name.
    removeFolderTree(stagingFolder());
    return 0;
}
