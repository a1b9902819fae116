#pragma once

#include "app/data/table_writes.h"
#include "app/services/backup/backup_snapshot.h"
#include "support/collection_fixture.h"
#include "support/full_row.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <map>

// The password the backup tests write their backups with and open them with.
inline const QString backupPassword = QStringLiteral("correct horse");

// A collection with a full row in every table and stored files in its own photos folder:
// "p1.jpg" and "d1.pdf" named by live rows, "gone.jpg" named only by a deleted photo and the
// home-tile picture "tile-1.png".
struct BackupCollection : CollectionFixture {
    QTemporaryDir photosRoot;
    QString photosDir = QDir(photosRoot.path()).filePath(QStringLiteral("photos"));

    BackupCollection()
    {
        const data::Row deadPhoto = fullRow(db.photos(), QStringLiteral("dead"));
        runOn(db, [deadPhoto](data::Connection& connection) {
            for (const data::TableDeclaration* table : data::AppDatabase::allTables())
                data::insertRow(connection, fullRow(*table, QStringLiteral("full-") + table->sqlName()));
            data::insertRow(connection, deadPhoto);
        });
        exec(QStringLiteral("UPDATE photos SET file_name = 'p1.jpg', deleted = 0 WHERE id = 'full-photos'"));
        exec(QStringLiteral("UPDATE photos SET file_name = 'gone.jpg', deleted = 1 WHERE id = 'dead'"));
        exec(QStringLiteral("UPDATE documents SET file_name = 'd1.pdf', deleted = 0"));
        exec(QStringLiteral("INSERT INTO app_settings (key, value, updated_at) VALUES ('home_layout', "
                            "'[{\"id\":\"a\",\"kind\":\"firearm\",\"image\":\"tile-1.png\"}]', "
                            "'2024-05-01T10:00:00.000Z')"));
        QDir().mkpath(photosDir);
        for (const auto& [name, content] : files())
            writeFile(QDir(photosDir).filePath(name), content);
    }

    static std::map<QString, QByteArray> files()
    {
        return {{QStringLiteral("p1.jpg"), QByteArray("photo one \0 bytes", 17)},
                {QStringLiteral("d1.pdf"), QByteArray("%PDF-1.4 document")},
                {QStringLiteral("gone.jpg"), QByteArray("deleted photo")},
                {QStringLiteral("tile-1.png"), QByteArray("tile picture")}};
    }

    static void writeFile(const QString& path, const QByteArray& content)
    {
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
            throw std::runtime_error("test file could not be written");
    }

    static QByteArray readFile(const QString& path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    void exec(const QString& sql)
    {
        runOn(db, [sql](data::Connection& connection) { connection.exec(sql); });
    }

    // Every row of the thirteen tables as stored now.
    services::TableMap tables()
    {
        return runOn(db, [](data::Connection& connection) { return services::readSnapshotTables(connection).tables; });
    }

    services::BackupSnapshot snapshot() { return await(services::takeSnapshot(database, photosDir)); }
};

// The names and contents of the plain files in a folder.
inline std::map<QString, QByteArray> folderContents(const QString& folder)
{
    std::map<QString, QByteArray> contents;
    const QDir dir(folder);
    for (const QString& name : dir.entryList(QDir::Files | QDir::Hidden))
        contents[name] = BackupCollection::readFile(dir.filePath(name));
    return contents;
}
