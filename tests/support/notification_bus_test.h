#pragma once

#include "app/platform/freedesktop_notifier.h"
#include "support/manual_scheduler.h"
#include "support/notification_server.h"
#include "support/private_bus.h"
#include "support/wait_for.h"

#include <gtest/gtest.h>

#include <memory>
#include <vector>

// A test on a bus of its own: the stand-in notification service, a manual clock, and the notifier
// the program would use over them.
class NotificationBusTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (privateBus.address().isEmpty())
            GTEST_SKIP() << "needs dbus-daemon for a bus of its own";
        address = privateBus.address();
        server = std::make_unique<NotificationServer>(address);
        ASSERT_TRUE(server->isRegistered());
        bus = QDBusConnection::connectToBus(address, connectionName);
        ASSERT_TRUE(bus.isConnected());
        notifier = std::make_shared<platform::FreedesktopNotifier>(bus, scheduler->clock(), scheduler);
    }
    void TearDown() override
    {
        notifier.reset();
        server.reset();
        if (!address.isEmpty())
            QDBusConnection::disconnectFromBus(connectionName);
    }
    // Whether SetUp got as far as the notifier.
    bool ready() const { return !IsSkipped() && !HasFatalFailure(); }

    std::vector<platform::NotificationRequest> pending() { return await(notifier->pendingRequests()); }
    std::vector<int> pendingIds()
    {
        std::vector<int> ids;
        for (const platform::NotificationRequest& request : pending())
            ids.push_back(request.id);
        return ids;
    }
    // Returns once the service has handled everything sent before.
    void settle()
    {
        NotificationServer::roundTrip(bus);
        NotificationServer::roundTrip(bus);
    }

    static inline const QString connectionName = QStringLiteral("notification-client");
    PrivateBus privateBus;
    QString address;
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::unique_ptr<NotificationServer> server;
    QDBusConnection bus{QString()};
    std::shared_ptr<platform::FreedesktopNotifier> notifier;
};
