/*
 * Keeps string pairs in an INI file through QSettings, and syncs after each change so that another
 * process opening the same folder finds it.
 */
#include "bench/file_key_store.h"

#include <QDir>

namespace bench {

FileKeyStore::FileKeyStore(const QString& folder)
    : settings_(QDir(folder).filePath(QStringLiteral("bench-key-store.ini")), QSettings::IniFormat)
{
}

QCoro::Task<std::optional<QString>> FileKeyStore::read(QString key)
{
    const QVariant value = settings_.value(key);
    // A key that is absent gives nullopt, while one stored with an empty value gives an empty
    // string.
    co_return value.isValid() ? std::optional(value.toString()) : std::nullopt;
}

QCoro::Task<> FileKeyStore::write(QString key, QString value)
{
    settings_.setValue(key, value);
    settings_.sync();
    co_return;
}

QCoro::Task<> FileKeyStore::remove(QString key)
{
    settings_.remove(key);
    settings_.sync();
    co_return;
}

} // namespace bench
