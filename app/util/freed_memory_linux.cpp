#include "app/util/freed_memory.h"

#include <malloc.h>

void returnFreedMemory()
{
    // Trims every pool of the allocator, the free pages inside it included; the free end of a
    // worker thread's pool is trimmed only as memory is freed (limitFreedMemoryKept).
    ::malloc_trim(0);
}

void limitFreedMemoryKept()
{
    // A worker thread's pool gives back its free end only when a block is freed and the end is
    // past the trim threshold, which glibc raises with every large block freed, up to 64 MB: a
    // merge at 30,000 items left some 35 MB so, which malloc_trim does not touch. Set to glibc's
    // own default, the threshold stays there, and so does the size past which a block is mapped
    // on its own and given back as soon as it is freed.
    ::mallopt(M_TRIM_THRESHOLD, 128 * 1024);
    // Small blocks freed wait unmerged in fast bins until something merges them (malloc_trim
    // itself does), and then they join the free end of a thread's pool with no block freed to
    // trim it. Without fast bins they merge, and the end is trimmed, as they are freed.
    ::mallopt(M_MXFAST, 0);
}
