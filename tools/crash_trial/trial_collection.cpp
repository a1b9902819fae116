/*
 * Opens, fills and inspects the collections that crash trials work on. Opening points the
 * process's environment at the trial folder before the application state is built, and the other
 * functions then work through that state, waiting for each database job to finish. Live
 * collections and opened backups are digested by one shared function, so their fingerprints can be
 * compared as plain strings. The checks for integrity and leftovers report text instead of
 * throwing on a finding, which lets the caller print it or ask again.
 */
#include "trial_collection.h"

#include "app/data/schema_queries.h"
#include "app/data/table_writes.h"
#include "app/services/backup/backup_apply.h"
#include "app/services/backup/backup_snapshot.h"
#include "app/services/backup/opened_backup.h"
#include "support/full_row.h"
#include "support/wait_for.h"
#include "trial_key_store.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QFileInfo>
#include <QFile>
#include <QRandomGenerator>

#include <vector>

namespace {

// Hashes each table's name, columns and rows, then the files those tables name. Rows go in as they
// come, so two collections give the same digest only when their rows are in the same order too.
QString fingerprint(const services::TableMap& tables, const QString& filesFolder)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (auto table = tables.begin(); table != tables.end(); ++table) {
        hash.addData(table.key().toUtf8());
        hash.addData(table->columns.join(u',').toUtf8());
        for (const auto& row : table->rows) {
            for (const services::SqlValue& value : row) {
                // The type's index goes in ahead of the value: the text "5" and the number 5 add
                // the same byte and would otherwise look alike. A null adds its index alone, with
                // no value.
                hash.addData(QByteArray::number(qint64(value.index())));
                std::visit(
                    [&](const auto& held) {
                        using T = std::decay_t<decltype(held)>;
                        if constexpr (std::is_same_v<T, QString>)
                            hash.addData(held.toUtf8());
                        else if constexpr (std::is_same_v<T, QByteArray>)
                            hash.addData(held);
                        else if constexpr (!std::is_same_v<T, std::monostate>)
                            hash.addData(QByteArray::number(held));
                    },
                    value);
                // Ends each value, so that the end of one and the start of the next cannot run
                // together.
                hash.addData("\x1f");
            }
        }
    }
    for (const auto& [name, path] : services::snapshotFiles(tables, filesFolder)) {
        QFile file(path);
        hash.addData(name.toUtf8());
        // A file that cannot be opened counts as "missing" instead of stopping the digest, so a
        // collection that lacks files has a fingerprint of its own.
        hash.addData(file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                                    : QByteArray("missing"));
    }
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace

std::unique_ptr<AppState> openTrialCollection(const QString& folder)
{
    // These variables belong to the whole process and have to be set before AppState is started;
    // opening another collection later points them elsewhere.
    qputenv("XDG_DATA_HOME", QDir(folder).filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", QDir(folder).filePath(QStringLiteral("runtime")).toUtf8());
    QDir().mkpath(QDir(folder).filePath(QStringLiteral("runtime")));
    // A runtime folder has to be open to its owner alone (mode 0700), which mkpath does not see to
    // under a usual umask.
    QFile::setPermissions(QDir(folder).filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    AppState::Options options;
    options.store = std::make_shared<TrialKeyStore>(QDir(folder).filePath(QStringLiteral("keys.json")));
    auto state = std::make_unique<AppState>(options);
    await(state->init());
    // The functions below use db() without testing it, so a start that ended with no database has
    // to stop here.
    if (!state->db())
        throw std::runtime_error("the trial collection did not open");
    return state;
}

void fillTrialCollection(AppState& state, const QString& tag, int first, int last, int fileBytes)
{
    QDir().mkpath(state.photosDir());
    const auto writeRandomFile = [&](const QString& name) {
        QByteArray bytes(fileBytes, Qt::Uninitialized);
        // Fills whole 4-byte numbers, 38400 of them for 153600 bytes, so fileBytes has to be a
        // multiple of 4: the buffer starts uninitialized and a remainder would stay so.
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(bytes.data()), fileBytes / 4);
        QFile file(QDir(state.photosDir()).filePath(name));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            throw std::runtime_error("a trial file could not be written");
    };
    for (int n = first; n < last; ++n) {
        const QString number = QString::number(n);
        const QString item = QStringLiteral("item-") + number;
        const bool withDocument = n % 4 == 0;
        // The files are written before the rows that name them, so no row points at a file that is
        // still to come.
        writeRandomFile(QStringLiteral("photo-%1.jpg").arg(n));
        if (withDocument)
            writeRandomFile(QStringLiteral("doc-%1.pdf").arg(n));
        const data::Row firearm = fullRow(state.db()->firearms(), item);
        const data::Row photo = fullRow(state.db()->photos(), QStringLiteral("photo-") + number);
        const data::Row document = fullRow(state.db()->documents(), QStringLiteral("doc-") + number);
        await(state.db()->run([=](data::Connection& connection) {
            data::insertRow(connection, firearm);
            data::Statement firearmDetails = connection.prepare(
                QStringLiteral("UPDATE firearms SET make = ?, deleted = 0, archived = 0 WHERE id = ?"));
            // The row goes in as fullRow made it, then the update sets what a trial depends on:
            // the tag that tells two collections apart, and the flags that make the row a live
            // one. The photo and document rows are also tied to their item and file here.
            firearmDetails.bind(1, tag).bind(2, item).run();
            data::insertRow(connection, photo);
            data::Statement photoDetails = connection.prepare(QStringLiteral(
                "UPDATE photos SET file_name = ?, caption = ?, item_type = 'firearm', item_id = ?, deleted = 0 "
                "WHERE id = ?"));
            photoDetails.bind(1, QStringLiteral("photo-%1.jpg").arg(n)).bind(2, tag).bind(3, item)
                .bind(4, QStringLiteral("photo-") + number).run();
            if (withDocument) {
                data::insertRow(connection, document);
                data::Statement documentDetails = connection.prepare(QStringLiteral(
                    "UPDATE documents SET file_name = ?, label = ?, item_type = 'firearm', item_id = ?, deleted = 0 "
                    "WHERE id = ?"));
                documentDetails.bind(1, QStringLiteral("doc-%1.pdf").arg(n)).bind(2, tag).bind(3, item)
                    .bind(4, QStringLiteral("doc-") + number).run();
            }
        }));
    }
}

QString fingerprintOf(AppState& state, const QString& leftOutIdPrefix)
{
    services::TableMap tables = await(state.db()->run(
        [](data::Connection& connection) { return services::readSnapshotTables(connection).tables; }));
    // Filters the copy in memory, not the database. The files are looked up from the filtered
    // tables afterwards, so a file named only by a left-out row drops out of the digest as well.
    if (!leftOutIdPrefix.isEmpty()) {
        for (services::TableRows& table : tables) {
            const qsizetype idColumn = table.columns.indexOf(QStringLiteral("id"));
            // A table without an id column is kept whole, as is a row whose id is not text.
            if (idColumn < 0)
                continue;
            std::erase_if(table.rows, [&](const std::vector<services::SqlValue>& row) {
                const auto* id = std::get_if<QString>(&row[std::size_t(idColumn)]);
                return id && id->startsWith(leftOutIdPrefix);
            });
        }
    }
    return fingerprint(tables, state.photosDir());
}

QString fingerprintOf(const services::OpenedBackup& opened)
{
    services::TableMap tables = opened.tables;
    // The staging folder has to exist still, or its files would be hashed as "missing".
    return fingerprint(tables, opened.stagingPath);
}

QString integrityOf(AppState& state)
{
    return await(state.db()->run([](data::Connection& connection) {
        data::Statement check = connection.prepare(QStringLiteral("PRAGMA integrity_check"));
        // SQLite answers with a single "ok" row or with one row for each problem, so the first row
        // is enough to tell.
        return check.step() ? check.text(0) : QStringLiteral("no answer");
    }));
}

// Looks at the disk and the database afresh on each call, so a caller can repeat it while a
// clean-up is still running. An empty list joins to an empty string, which means that nothing was
// found.
QString leftoversOf(AppState& state)
{
    QStringList found;
    const QString dataDir = *state.dataDir();
    for (const char* staging : {"restore-staging", "safety-staging"}) {
        if (QFileInfo::exists(QDir(dataDir).filePath(QString::fromLatin1(staging))))
            found.append(QString::fromLatin1(staging));
    }
    // Hidden and system entries are asked for because Qt leaves them out by default, and a
    // leftover may have a name that starts with a dot.
    QDirIterator everything(dataDir, QDir::Files | QDir::Hidden | QDir::System, QDirIterator::Subdirectories);
    while (everything.hasNext()) {
        const QString file = everything.next();
        const QString name = QFileInfo(file).fileName();
        if (name.endsWith(QLatin1String(".part")) || name.endsWith(QLatin1String(".incoming")))
            found.append(QDir(dataDir).relativeFilePath(file));
    }
    // The mere presence of the file_install table is the marker; its rows are not read.
    const auto [referenced, marked] = await(state.db()->run([](data::Connection& connection) {
        return std::pair(services::referencedAttachmentNames(connection),
                         data::tableExists(connection, QStringLiteral("file_install")));
    }));
    if (marked)
        found.append(QStringLiteral("an unfinished install's marker"));
    for (const QString& name : QDir(state.photosDir()).entryList(QDir::Files | QDir::Hidden | QDir::System)) {
        // Files ending in ".incoming" are left to the walk above, which reports them by their
        // suffix.
        if (!referenced.contains(name) && !name.endsWith(QLatin1String(".incoming")))
            found.append(QStringLiteral("photos/") + name + QStringLiteral(" (named by no row)"));
    }
    return found.join(QStringLiteral(", "));
}
