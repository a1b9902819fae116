#pragma once

#include "app/security/key_value_store.h"

#include <QSettings>

namespace bench {

// A key store kept in a file in the folder given, so that every measuring process over the same
// collection finds the key and the PIN the first one stored.
class FileKeyStore : public security::KeyValueStore {
public:
    explicit FileKeyStore(const QString& folder);
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

private:
    QSettings settings_;
};

} // namespace bench
