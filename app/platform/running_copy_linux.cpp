#include "app/platform/running_copy.h"

#include <QDir>
#include <QStandardPaths>

namespace platform {

// A window here may come to the front whenever its program asks; the desktop decides.
void allowRunningCopyToTakeForeground() {}

QString userSocketAddress(const QString& name)
{
    // The runtime folder is the user's alone (made so by the toolkit when the session has none),
    // and its path is short, so a socket there is both private and within the system's length.
    // Without one, the name alone puts the socket in the temporary folder, still open to this
    // user only.
    const QString runtime = QStandardPaths::writableLocation(QStandardPaths::RuntimeLocation);
    return runtime.isEmpty() ? name : QDir(runtime).filePath(name);
}

} // namespace platform
