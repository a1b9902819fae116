#include "app/platform/running_copy.h"

#include <windows.h>

namespace platform {

void allowRunningCopyToTakeForeground()
{
    // This start is what the user just did, so it may hand the foreground on; the running copy
    // takes it when it is asked to come forward.
    AllowSetForegroundWindow(ASFW_ANY);
}

QString userSocketAddress(const QString& name)
{
    // A pipe's name; the server opens it to this user only.
    return name;
}

} // namespace platform
