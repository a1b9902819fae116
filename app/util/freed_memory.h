#pragma once

#include <QThreadPool>

#include <utility>

// Gives the memory the program has freed back to the system. The allocator keeps what is freed
// for the next allocation, each worker thread's in a pool of its own, so a long job's memory
// would otherwise stay with the process after the job.
void returnFreedMemory();

// Lets go of what is held on a thread of the global pool, then gives the freed memory back: for
// what a long job made, whose freeing takes a while, so that the job answers (a cancel too)
// without waiting for it.
template <class T>
void releaseAndReturnMemory(T held)
{
    QThreadPool::globalInstance()->start([held = std::move(held)]() mutable {
        {
            const T released = std::move(held);
        }
        returnFreedMemory();
    });
}
