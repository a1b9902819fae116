#pragma once

#include <map>
#include <memory>
#include <mutex>
#include <typeindex>
#include <typeinfo>
#include <utility>

namespace data {

// What readings keep on the database worker between their reads (the rows of a kind, the rows
// last made for its sections), for as long as the worker lives: one thing of each type under each
// key (a kind), made the first time it is asked for. The worker owns it and lets it go once its
// thread has stopped; what a thing holds is used on the worker only, unless the thing says
// otherwise.
class KeptOnWorker {
public:
    KeptOnWorker() = default;
    KeptOnWorker(const KeptOnWorker&) = delete;
    KeptOnWorker& operator=(const KeptOnWorker&) = delete;

    // The T kept under key, made by make() (a std::shared_ptr<T>) when there is none yet.
    template <class T, class Key, class Make>
    std::shared_ptr<T> find(const Key& key, Make make)
    {
        std::lock_guard lock(mutex_);
        std::unique_ptr<Shelf>& shelf = shelves_[std::type_index(typeid(TypedShelf<T, Key>))];
        if (!shelf)
            shelf = std::make_unique<TypedShelf<T, Key>>();
        std::shared_ptr<T>& kept = static_cast<TypedShelf<T, Key>&>(*shelf).kept[key];
        if (!kept)
            kept = make();
        return kept;
    }

private:
    struct Shelf {
        virtual ~Shelf() = default;
    };
    template <class T, class Key>
    struct TypedShelf : Shelf {
        std::map<Key, std::shared_ptr<T>> kept;
    };

    std::mutex mutex_;
    std::map<std::type_index, std::unique_ptr<Shelf>> shelves_;
};

} // namespace data
