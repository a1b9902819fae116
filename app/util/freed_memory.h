#pragma once

// Gives the memory the program has freed back to the system. The allocator keeps what is freed
// for the next allocation, each worker thread's in a pool of its own, so a long job's memory
// would otherwise stay with the process after the job. What lets go of a large value calls it
// (data::freeWhereMade).
void returnFreedMemory();

// Has the allocator give back the free memory at the end of each thread's pool as it is freed,
// which returnFreedMemory does not reach. Called once, as the process starts.
void limitFreedMemoryKept();
