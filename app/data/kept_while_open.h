#pragma once

#include "app/data/free_where_made.h"

#include <QtGlobal>

#include <algorithm>
#include <memory>
#include <mutex>
#include <vector>

namespace data {

// Values that readings keep on the database worker under a key between their reads (the rows last
// made for each section of a kind, found through DatabaseWorker::kept), each with the number of
// the read it is as of: the values of every key a reading has open, and of the closedKept keys
// closed last; the value of a key closed before those is freed on the worker. Values are taken and
// kept on the worker, one read at a time; readings open and close on any thread, a reading let go
// of on the pool among them, which may close as the worker goes: so this keeps the worker's way
// of freeing (MadeOn, which outlives it and frees on the pool once it is gone), never the worker.
template <class Key, class Value>
class KeptWhileOpen : public std::enable_shared_from_this<KeptWhileOpen<Key, Value>> {
public:
    KeptWhileOpen(const DatabaseWorker& worker, int closedKept) : madeOn_(MadeOn::worker(worker)), closedKept_(closedKept)
    {
    }

    // Keeps the key's value for as long as what this gives lives (a reading of the key is open).
    std::shared_ptr<void> open(const Key& key)
    {
        {
            std::lock_guard lock(mutex_);
            ++entryOf(key).readings;
        }
        std::weak_ptr<KeptWhileOpen> kept = this->weak_from_this();
        return std::shared_ptr<void>(nullptr, [kept, key](void*) {
            if (const std::shared_ptr<KeptWhileOpen> values = kept.lock())
                values->close(key);
        });
    }

    // The value kept under the key (an empty one when none is) and the read it is as of.
    struct Kept {
        Value value{};
        quint64 generation = 0;
    };
    Kept kept(const Key& key)
    {
        std::lock_guard lock(mutex_);
        const Entry& entry = entryOf(key);
        return {entry.value, entry.generation};
    }
    void keep(const Key& key, Value value, quint64 generation)
    {
        std::lock_guard lock(mutex_);
        Entry& entry = entryOf(key);
        entry.value = std::move(value);
        entry.generation = generation;
    }

private:
    struct Entry {
        Key key;
        Value value{};
        quint64 generation = 0;
        int readings = 0;   // the readings of the key open
        quint64 closed = 0; // when the last of them closed
    };

    Entry& entryOf(const Key& key)
    {
        const auto found = std::find_if(entries_.begin(), entries_.end(), [&key](const Entry& e) { return e.key == key; });
        if (found != entries_.end())
            return *found;
        entries_.push_back(Entry{key});
        return entries_.back();
    }

    void close(const Key& key)
    {
        std::vector<Value> freed;
        {
            std::lock_guard lock(mutex_);
            Entry& entry = entryOf(key);
            if (--entry.readings == 0)
                entry.closed = ++closings_;
            for (;;) {
                auto oldest = entries_.end();
                int closedKept = 0;
                for (auto it = entries_.begin(); it != entries_.end(); ++it) {
                    if (it->readings > 0)
                        continue;
                    ++closedKept;
                    if (oldest == entries_.end() || it->closed < oldest->closed)
                        oldest = it;
                }
                if (closedKept <= closedKept_)
                    break;
                freed.push_back(std::move(oldest->value));
                entries_.erase(oldest);
            }
        }
        for (Value& value : freed)
            freeWhereMade(std::move(value), madeOn_, HeldSize::ordinary);
    }

    const MadeOn madeOn_;
    const int closedKept_;
    std::mutex mutex_;
    std::vector<Entry> entries_;
    quint64 closings_ = 0;
};

} // namespace data
