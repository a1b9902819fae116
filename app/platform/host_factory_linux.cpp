/*
 * Builds the Linux host around the main window; the caller owns it.
 */
#include "app/platform/host_factory.h"

#include "app/platform/linux_host.h"

namespace platform {

std::unique_ptr<QObject> makeHost(QWidget* mainWindow)
{
    return std::make_unique<LinuxHost>(mainWindow);
}

} // namespace platform
