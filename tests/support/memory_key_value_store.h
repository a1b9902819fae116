#pragma once

#include "app/security/key_value_store.h"

#include <QHash>
#include <QSet>

// An in-memory key store for tests of the logic above the real one. It can be told to fail.
class MemoryKeyValueStore : public security::KeyValueStore {
public:
    QCoro::Task<std::optional<QString>> read(QString key) override
    {
        failIfAsked();
        if (failNextReadOf.remove(key))
            throw security::KeyStoreError("The secure key store is not available.");
        if (!values.contains(key))
            co_return std::nullopt;
        co_return values.value(key);
    }
    QCoro::Task<> write(QString key, QString value) override
    {
        failIfAsked();
        if (failingWrites)
            throw security::KeyStoreError("The secure key store could not store a value: the prompt was dismissed.");
        values.insert(key, value);
        co_return;
    }
    QCoro::Task<> remove(QString key) override
    {
        failIfAsked();
        values.remove(key);
        co_return;
    }

    QHash<QString, QString> values;
    bool failing = false;
    // Writes fail, as when the user dismisses the desktop's prompt for a new keyring.
    bool failingWrites = false;
    // Keys whose next read fails, once each.
    QSet<QString> failNextReadOf;

private:
    void failIfAsked() const
    {
        if (failing)
            throw security::KeyStoreError("The secure key store is not available.");
    }
};
