#pragma once

#include <memory>
#include <utility>

namespace data {

class DatabaseWorker;
class DatabaseWorkerFreeing;

// How much is let go of. A large value (what a long job made: tens of thousands of records, a
// whole document) leaves tens of megabytes with the allocator once freed, which then go back to
// the system.
enum class HeldSize { ordinary, large };

class MadeOn;
template <class T>
void freeWhereMade(T held, const MadeOn& where, HeldSize size);

// The thread a value was made on, where it is freed: freeing there waits on no other thread's
// allocations (the allocator keeps each thread's in a pool of its own).
class MadeOn {
public:
    // A thread of the global pool.
    static MadeOn pool();
    // The database worker: freed between its jobs (see DatabaseWorker), or on the pool once the
    // worker is closed or gone.
    static MadeOn worker(const DatabaseWorker& worker);

private:
    template <class T>
    friend void freeWhereMade(T held, const MadeOn& where, HeldSize size);

    explicit MadeOn(std::shared_ptr<DatabaseWorkerFreeing> worker) : worker_(std::move(worker)) {}
    void free(std::shared_ptr<void> held, HeldSize size) const;

    std::shared_ptr<DatabaseWorkerFreeing> worker_; // none: the pool
};

// Lets go of what is held on the thread that made it, never on the caller's: freeing thousands
// of records takes most of a second, which the thread that drops them (the UI thread, a job that
// answers, a Cancel) does not wait for. Then, when it was large, the memory freed goes back to the
// system.
template <class T>
void freeWhereMade(T held, const MadeOn& where, HeldSize size)
{
    where.free(std::make_shared<T>(std::move(held)), size);
}

} // namespace data
