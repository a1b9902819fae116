/*
 * Pins what a Linux desktop reports: a desktop lock, but no box scanning, camera, phone wording or
 * biometrics.
 */
#include "app/platform/host_capabilities.h"

#include <gtest/gtest.h>

namespace {

TEST(HostCapabilitiesTest, linuxHost_takesTheWindowsRow)
{
    const platform::HostCapabilities& capabilities = platform::capabilitiesFor();
    EXPECT_EQ(capabilities.host, platform::AppHost::linuxDesktop);
    EXPECT_TRUE(capabilities.isDesktop);
    EXPECT_FALSE(capabilities.canScanBoxes);
    EXPECT_FALSE(capabilities.hasCamera);
    EXPECT_FALSE(capabilities.usesPhoneWording);
    EXPECT_FALSE(capabilities.hasBiometrics);
    EXPECT_TRUE(capabilities.hasDesktopLock());
    // Comparing addresses shows that both functions hand out the same object, not two equal ones.
    EXPECT_EQ(&platform::hostCapabilities(), &capabilities);
    EXPECT_EQ(platform::toString(capabilities.host), QStringLiteral("AppHost.linuxDesktop"));
}

} // namespace
