#pragma once

#include "app/security/key_value_store.h"

#include <QString>

// The trial's key store: a JSON file in the trial folder, replaced whole on every write, so a
// kill leaves the old or the new content. Only for crash trials; it keeps secrets in the clear.
class TrialKeyStore : public security::KeyValueStore {
public:
    explicit TrialKeyStore(QString file) : file_(std::move(file)) {}
    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

private:
    QString file_;
};
