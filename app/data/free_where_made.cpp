/*
 * Sends a dropped value to the database worker to be freed, or to the global thread pool when
 * there is no worker or it refuses.
 */
#include "app/data/free_where_made.h"

#include "app/data/database_worker.h"
#include "app/util/freed_memory.h"

#include <QThreadPool>

namespace data {

MadeOn MadeOn::pool()
{
    return MadeOn(nullptr);
}

MadeOn MadeOn::worker(const DatabaseWorker& worker)
{
    return MadeOn(worker.freeing_);
}

void MadeOn::free(std::shared_ptr<void> held, HeldSize size) const
{
    // Not moved here, as a refused value still has to go to the pool.
    if (worker_ && worker_->give(held, size))
        return;
    QThreadPool::globalInstance()->start([held = std::move(held), size]() mutable {
        held.reset();
        if (size == HeldSize::large)
            returnFreedMemory();
    });
}

} // namespace data
