#include "app/util/freed_memory.h"

#include <malloc.h>

void returnFreedMemory()
{
    // Trims every pool of the allocator, the free pages inside it included.
    ::malloc_trim(0);
}
