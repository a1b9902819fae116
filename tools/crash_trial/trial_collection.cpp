#include "trial_collection.h"

#include "app/data/table_writes.h"
#include "app/services/backup/backup_snapshot.h"
#include "app/services/backup/opened_backup.h"
#include "support/full_row.h"
#include "support/wait_for.h"
#include "trial_key_store.h"

#include <QCryptographicHash>
#include <QDir>
#include <QFile>
#include <QRandomGenerator>

#include <vector>

namespace {

QString fingerprint(const services::TableMap& tables, const QString& filesFolder)
{
    QCryptographicHash hash(QCryptographicHash::Sha256);
    for (auto table = tables.begin(); table != tables.end(); ++table) {
        hash.addData(table.key().toUtf8());
        hash.addData(table->columns.join(u',').toUtf8());
        for (const auto& row : table->rows) {
            for (const services::SqlValue& value : row) {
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
                hash.addData("\x1f");
            }
        }
    }
    for (const auto& [name, path] : services::snapshotFiles(tables, filesFolder)) {
        QFile file(path);
        hash.addData(name.toUtf8());
        hash.addData(file.open(QIODevice::ReadOnly) ? QCryptographicHash::hash(file.readAll(), QCryptographicHash::Sha256)
                                                    : QByteArray("missing"));
    }
    return QString::fromLatin1(hash.result().toHex());
}

} // namespace

std::unique_ptr<AppState> openTrialCollection(const QString& folder)
{
    qputenv("XDG_DATA_HOME", QDir(folder).filePath(QStringLiteral("data")).toUtf8());
    qputenv("XDG_RUNTIME_DIR", QDir(folder).filePath(QStringLiteral("runtime")).toUtf8());
    QDir().mkpath(QDir(folder).filePath(QStringLiteral("runtime")));
    QFile::setPermissions(QDir(folder).filePath(QStringLiteral("runtime")),
                          QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    AppState::Options options;
    options.store = std::make_shared<TrialKeyStore>(QDir(folder).filePath(QStringLiteral("keys.json")));
    auto state = std::make_unique<AppState>(options);
    await(state->init());
    if (!state->db())
        throw std::runtime_error("the trial collection did not open");
    return state;
}

void fillTrialCollection(AppState& state, const QString& prefix, int items, int fileBytes)
{
    QDir().mkpath(state.photosDir());
    for (int n = 0; n < items; ++n) {
        const QString id = prefix + QString::number(n);
        const QString fileName = id + QStringLiteral(".jpg");
        QByteArray bytes(fileBytes, Qt::Uninitialized);
        QRandomGenerator::global()->fillRange(reinterpret_cast<quint32*>(bytes.data()), fileBytes / 4);
        QFile file(QDir(state.photosDir()).filePath(fileName));
        if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
            throw std::runtime_error("a trial file could not be written");
        const data::Row firearm = fullRow(state.db()->firearms(), id);
        const data::Row photo = fullRow(state.db()->photos(), id);
        await(state.db()->run([firearm, photo, id, fileName](data::Connection& connection) {
            data::insertRow(connection, firearm);
            data::insertRow(connection, photo);
            data::Statement update =
                connection.prepare(QStringLiteral("UPDATE photos SET file_name = ?, deleted = 0 WHERE id = ?"));
            update.bind(1, fileName).bind(2, id).run();
        }));
    }
}

QString fingerprintOf(AppState& state, const QString& leftOutIdPrefix)
{
    services::TableMap tables = await(state.db()->run(
        [](data::Connection& connection) { return services::readSnapshotTables(connection).tables; }));
    if (!leftOutIdPrefix.isEmpty()) {
        for (services::TableRows& table : tables) {
            const qsizetype idColumn = table.columns.indexOf(QStringLiteral("id"));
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
    return fingerprint(tables, opened.stagingPath);
}

QString integrityOf(AppState& state)
{
    return await(state.db()->run([](data::Connection& connection) {
        data::Statement check = connection.prepare(QStringLiteral("PRAGMA integrity_check"));
        return check.step() ? check.text(0) : QStringLiteral("no answer");
    }));
}
