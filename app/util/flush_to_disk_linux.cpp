#include <unistd.h>

bool syncHandle(int handle)
{
    return handle >= 0 && ::fsync(handle) == 0;
}
