#pragma once

#include "app/security/key_value_store.h"

#include <QCoroTask>
#include <QHash>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>

namespace security {

// The texts stored under keys, by key (none for a key with no value): every read is asked for at
// once and then awaited, so the store answers them one after the other with no wait between. All
// are awaited; the first failure is then raised.
QCoro::Task<QHash<QString, std::optional<QString>>> readAll(std::shared_ptr<KeyValueStore> store, QStringList keys);

} // namespace security
