#include <io.h>

bool syncHandle(int handle)
{
    return handle >= 0 && ::_commit(handle) == 0;
}
