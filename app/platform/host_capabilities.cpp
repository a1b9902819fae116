/*
 * Holds the running host's capabilities as one constant record chosen when the program is built,
 * and turns a host value into its text, which is empty for a value outside the enum.
 */
#include "app/platform/host_capabilities.h"

namespace platform {

QString toString(AppHost host)
{
    switch (host) {
    case AppHost::windows:
        return QStringLiteral("AppHost.windows");
    case AppHost::linuxDesktop:
        return QStringLiteral("AppHost.linuxDesktop");
    }
    return {};
}

const HostCapabilities& capabilitiesFor()
{
#ifdef Q_OS_WIN
    static constexpr HostCapabilities capabilities{AppHost::windows, true, false, false, false, false};
#else
    static constexpr HostCapabilities capabilities{AppHost::linuxDesktop, true, false, false, false, false};
#endif
    return capabilities;
}

} // namespace platform
