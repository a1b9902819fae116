#pragma once

#include <QString>

namespace platform {

// The kinds of host the application runs in. The Linux host takes the Windows host's road: the
// same capabilities, the idle lock, the window events, the keyboard hook and the lock settings.
enum class AppHost { windows, linuxDesktop };

QString toString(AppHost host); // "AppHost." and the value's name

// What the running host offers.
struct HostCapabilities {
    AppHost host;
    bool isDesktop;
    bool canScanBoxes;
    bool hasCamera;
    bool usesPhoneWording;
    bool hasBiometrics;

    // True where the host wires the idle lock, the window events, the keyboard hook and shows
    // the lock settings rows (the Windows host and the Linux host).
    bool hasDesktopLock() const { return host == AppHost::windows || host == AppHost::linuxDesktop; }

    bool operator==(const HostCapabilities&) const = default;
};

// The capabilities of the running host, one constant record.
const HostCapabilities& capabilitiesFor();
inline const HostCapabilities& hostCapabilities() { return capabilitiesFor(); }

} // namespace platform
