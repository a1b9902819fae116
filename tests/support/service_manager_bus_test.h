#pragma once

#include "support/private_bus.h"
#include "support/service_manager_stand_in.h"

#include <QDBusConnection>
#include <gtest/gtest.h>

#include <memory>

// A test on a bus of its own with the stand-in for the user's service manager on it, and the
// test's own connection to that bus.
class ServiceManagerBusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (privateBus.address().isEmpty())
            GTEST_SKIP() << "needs dbus-daemon for a bus of its own";
        manager = std::make_unique<ServiceManagerStandIn>(privateBus.address());
        ASSERT_TRUE(manager->isRegistered());
        bus = QDBusConnection::connectToBus(privateBus.address(), connectionName);
        ASSERT_TRUE(bus.isConnected());
    }
    void TearDown() override
    {
        manager.reset();
        if (!privateBus.address().isEmpty())
            QDBusConnection::disconnectFromBus(connectionName);
    }
    // Whether SetUp got as far as the connection.
    bool ready() const { return !IsSkipped() && !HasFatalFailure(); }

    static inline const QString connectionName = QStringLiteral("service-manager-client");
    PrivateBus privateBus;
    std::unique_ptr<ServiceManagerStandIn> manager;
    QDBusConnection bus{QString()};
};
