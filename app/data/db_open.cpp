#include "app/data/db_open.h"

#include <QRegularExpression>

namespace data {

void applyKey(Connection& connection, const QString& key)
{
    if (!connection.returnsRow(QStringLiteral("PRAGMA cipher;")))
        throw EncryptionUnavailableError();
    connection.exec(QStringLiteral("PRAGMA hexkey = '") + key + QStringLiteral("';"));
    connection.prepare(QStringLiteral("SELECT count(*) FROM sqlite_master;")).run();
    // The program is the file's only user: holding the lock keeps the page cache valid between
    // statements, so an encrypted page is not decrypted again for every statement. Settling a
    // restore's files (services/backup/file_install.cpp) relies on it too: its exclusive lock
    // stays after its transaction only in this mode.
    connection.exec(QStringLiteral("PRAGMA locking_mode = EXCLUSIVE;"));
}

std::unique_ptr<DatabaseWorker> openEncryptedExecutor(const QString& file, const QString& key)
{
    static const QRegularExpression hexKey(
        QRegularExpression::anchoredPattern(QStringLiteral("[0-9a-fA-F]{64}")));
    if (!hexKey.match(key).hasMatch())
        throw ArgumentError("Database key must be 64 hex characters.");
    auto worker = std::make_unique<DatabaseWorker>(file);
    worker->addOpenStep([key](Connection& connection) { applyKey(connection, key); });
    return worker;
}

} // namespace data
