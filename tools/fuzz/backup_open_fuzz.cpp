// Fuzz target for opening a backup: the input is taken as the decrypted database image of a
// backup file (keying skipped) and goes through the untrusted-connection guards, the meta checks,
// the table reading and the extraction of stored files into a staging folder. Whatever the input,
// nothing is written beside the staging folder: every extracted name is a bare name, so the
// staging folder holds plain files only and its parent folder nothing else.
//
// Built by tools/fuzz.sh against the instrumented application library, whose one copy of SQLite
// also serves the deserialising here.
#include "app/data/database_error.h"
#include "app/services/backup/backup_content.h"
#include "app/services/backup/backup_exception.h"
#include "app/services/backup/sqlite_file.h"
#include "app/services/backup/staging_folder.h"
#include "app/util/file_system_error.h"
#include "fuzz_support.h"

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>

#include <sqlite3.h>

#include <cstdint>
#include <cstring>

namespace {

// A folder of this run's own, holding nothing but the staging folder while an input is read.
QString parentFolder()
{
    static const QString folder =
        QDir::temp().filePath(QStringLiteral("backup_open_fuzz-%1").arg(QCoreApplication::applicationPid()));
    return folder;
}

QString stagingFolder()
{
    return QDir(parentFolder()).filePath(QStringLiteral("staging"));
}

void checkNothingBesideTheStaging()
{
    const QDir::Filters everything = QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot;
    const QStringList beside = QDir(parentFolder()).entryList(everything);
    fuzz::check(beside.isEmpty() || beside == QStringList{QStringLiteral("staging")},
                "nothing is written beside the staging folder", beside.join(u' '));
    QDirIterator entries(stagingFolder(), everything);
    while (entries.hasNext()) {
        const QFileInfo entry(entries.next());
        fuzz::check(entry.isFile() && !entry.isSymLink(), "the staging folder holds plain files only",
                    entry.fileName());
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace services;
    QDir().mkpath(parentFolder());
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
            == SQLITE_OK) {
            limitUntrustedConnection(file);
            readBackupContent(file, stagingFolder(), 14, std::nullopt, {}, {});
        }
    } catch (const BackupException&) {
    } catch (const data::DatabaseError&) {
    } catch (const FileSystemError&) {
    }
    checkNothingBesideTheStaging();
    removeFolderTree(stagingFolder());
    return 0;
}
