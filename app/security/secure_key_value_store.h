#pragma once

#include "app/security/key_value_store.h"

namespace security {

// The operating-system user's secure key store (Secret Service on Linux, Credential Store on
// Windows). It never falls back to a plain-text file: with no store available every call fails.
class SecureKeyValueStore : public KeyValueStore {
public:
    static constexpr auto defaultService = "Quelbrook";

    explicit SecureKeyValueStore(QString service = QString::fromLatin1(defaultService));

    QCoro::Task<std::optional<QString>> read(QString key) override;
    QCoro::Task<> write(QString key, QString value) override;
    QCoro::Task<> remove(QString key) override;

private:
    QString service_;
};

} // namespace security
