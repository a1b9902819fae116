#pragma once

// Gives the memory the program has freed back to the system. The allocator keeps what is freed
// for the next allocation, each worker thread's in a pool of its own, so a long job's memory
// would otherwise stay with the process after the job.
void returnFreedMemory();

// Gives the freed memory back when it goes: made first in a job, it runs once the job's own
// objects are gone, however the job ends.
class ReturnFreedMemory {
public:
    ReturnFreedMemory() = default;
    ~ReturnFreedMemory() { returnFreedMemory(); }
    ReturnFreedMemory(const ReturnFreedMemory&) = delete;
    ReturnFreedMemory& operator=(const ReturnFreedMemory&) = delete;
};
