/*
 * Reads the database key from the store, or makes and stores one when neither key nor database
 * exists.
 */
#include "app/security/database_key_manager.h"

#include "app/security/random_bytes.h"

namespace security {

QCoro::Task<QString> DatabaseKeyManager::obtainKey(bool databaseFileExists)
{
    const QString name = QString::fromLatin1(keyName);
    if (auto stored = co_await store_.read(name))
        co_return *stored;
    // A fresh key could not open a database encrypted with the lost one, so none is made.
    if (databaseFileExists)
        throw MissingDatabaseKeyError();
    const QString key = generateHexKey();
    // Stored before it is given out: if the write throws, the caller gets no key.
    co_await store_.write(name, key);
    co_return key;
}

QCoro::Task<> DatabaseKeyManager::forgetKey()
{
    co_await store_.remove(QString::fromLatin1(keyName));
}

QString DatabaseKeyManager::generateHexKey()
{
    return QString::fromLatin1(randomBytes(32).toHex());
}

} // namespace security
