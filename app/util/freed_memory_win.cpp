#include "app/util/freed_memory.h"

#include <windows.h>

void returnFreedMemory()
{
    // Gives the free blocks at the end of the process's heap back to the system.
    ::HeapCompact(::GetProcessHeap(), 0);
}

void limitFreedMemoryKept()
{
    // The process heap has no pool per thread to keep a free end: HeapCompact reaches it all.
}
