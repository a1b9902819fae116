/*
 * Keeps the pairs as one JSON object on disk with no copy in memory: every call loads the file
 * again, and a change saves the whole object. A file that cannot be opened loads as an empty
 * object.
 */
#include "trial_key_store.h"

#include "app/util/atomic_file.h"

#include <QFile>
#include <QJsonDocument>
#include <QJsonObject>

namespace {

QJsonObject load(const QString& file)
{
    QFile in(file);
    return in.open(QIODevice::ReadOnly) ? QJsonDocument::fromJson(in.readAll()).object() : QJsonObject();
}

void save(const QString& file, const QJsonObject& values)
{
    writeFileAtomically(file, QJsonDocument(values).toJson());
}

} // namespace

QCoro::Task<std::optional<QString>> TrialKeyStore::read(QString key)
{
    const QJsonObject values = load(file_);
    // Tells an absent key from one stored with an empty string.
    if (!values.contains(key))
        co_return std::nullopt;
    co_return values.value(key).toString();
}

QCoro::Task<> TrialKeyStore::write(QString key, QString value)
{
    QJsonObject values = load(file_);
    values.insert(key, value);
    save(file_, values);
    co_return;
}

QCoro::Task<> TrialKeyStore::remove(QString key)
{
    QJsonObject values = load(file_);
    values.remove(key);
    save(file_, values);
    co_return;
}
