#pragma once
// What a kill at one moment would leave of a collection: its database file with the rollback
// journal beside it and its photos folder, copied as they lie on the disk at that moment (taken
// while the database worker is idle or stopped). Started as the program starts, an image shows
// what the user would find after the kill.

#include "app/data/app_database.h"
#include "app/data/db_open.h"
#include "app/data/schema_queries.h"
#include "app/services/backup/backup_snapshot.h"
#include "app/services/backup/file_install.h"
#include "support/backup_collection.h"
#include "support/wait_for.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <map>
#include <memory>
#include <mutex>
#include <vector>

class CrashImages {
public:
    CrashImages(QString databaseFile, QString photosDir)
        : databaseFile_(std::move(databaseFile)), photosDir_(std::move(photosDir))
    {
    }

    // Copies the collection as it is now; may be called from any thread.
    void take()
    {
        const std::lock_guard lock(mutex_);
        auto image = std::make_unique<QTemporaryDir>();
        const QDir folder(image->path());
        for (const QString& suffix : {QString(), QStringLiteral("-journal")}) {
            if (QFile::exists(databaseFile_ + suffix))
                QFile::copy(databaseFile_ + suffix, folder.filePath(QStringLiteral("collection.db") + suffix));
        }
        folder.mkpath(QStringLiteral("photos"));
        for (const auto& [name, content] : folderContents(photosDir_))
            BackupCollection::writeFile(folder.filePath(QStringLiteral("photos/") + name), content);
        images_.push_back(std::move(image));
    }

    std::size_t size() const { return images_.size(); }

    // A started image: the rows of the thirteen tables, the photos folder's files, and whether
    // an install was still left unfinished.
    struct Started {
        services::TableMap tables;
        std::map<QString, QByteArray> files;
        bool installLeft = false;
    };

    // The image opened as the program opens the collection (a transaction cut short rolls back)
    // and its interrupted install settled as at start-up.
    Started start(std::size_t index, const QString& key) const
    {
        const QDir folder(images_.at(index)->path());
        const QString photos = folder.filePath(QStringLiteral("photos"));
        data::AppDatabase db(data::openEncryptedExecutor(folder.filePath(QStringLiteral("collection.db")), key));
        Started started;
        std::tie(started.tables, started.installLeft) = await(db.run([photos](data::Connection& connection) {
            services::settleInterruptedInstall(connection, photos);
            return std::pair(services::readSnapshotTables(connection).tables,
                             data::tableExists(connection, QStringLiteral("file_install")));
        }));
        started.files = folderContents(photos);
        return started;
    }

private:
    QString databaseFile_;
    QString photosDir_;
    std::mutex mutex_;
    std::vector<std::unique_ptr<QTemporaryDir>> images_;
};
