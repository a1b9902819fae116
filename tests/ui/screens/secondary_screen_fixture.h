#pragma once
// A page on a navigator over a started AppState whose preferences live in the real secure key
// store on the test run's private bus (under a service name of this test's own) and whose
// collection is the real encrypted database in a private data folder. Writes to the key store
// can be made to fail; the root messenger shows the page's messages.

#include "app/app_state.h"
#include "app/security/secure_key_value_store.h"
#include "app/ui/kit/snack.h"
#include "app/ui/shell/modal.h"
#include "app/ui/shell/navigator.h"
#include "support/data_home.h"
#include "support/manual_scheduler.h"
#include "support/wait_for.h"

#include <QTest>

#include <gtest/gtest.h>

// The real key store, with writes and removals that fail while failing is set.
class FailableKeyStore : public security::KeyValueStore {
public:
    explicit FailableKeyStore(QString service) : real(std::move(service)) {}
    QCoro::Task<std::optional<QString>> read(QString key) override { return real.read(std::move(key)); }
    QCoro::Task<> write(QString key, QString value) override
    {
        failIfAsked();
        return real.write(std::move(key), std::move(value));
    }
    QCoro::Task<> remove(QString key) override
    {
        failIfAsked();
        return real.remove(std::move(key));
    }
    std::optional<QString> stored(const char* key) { return await(real.read(QString::fromLatin1(key))); }

    security::SecureKeyValueStore real;
    bool failing = false;

private:
    void failIfAsked() const
    {
        if (failing)
            throw security::KeyStoreError("The secure key store is not available.");
    }
};

class SecondaryScreenFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (qEnvironmentVariableIsEmpty("DBUS_SESSION_BUS_ADDRESS"))
            GTEST_SKIP() << "needs the private D-Bus session of the test run";
        await(state->init());
        ASSERT_NE(state->db(), nullptr) << qPrintable(state->errorMessage().value_or(QString()));
        AppState::provide(&navigator, state.get());
        navigator.resize(1280, 720);
        navigator.show();
        ui::rootMessenger() = &snacks;
    }
    void TearDown() override
    {
        ui::rootMessenger() = nullptr;
        store->failing = false;
        for (const QString& key : usedKeys())
            await(store->real.remove(key));
    }
    static QStringList usedKeys()
    {
        return {QStringLiteral("db_key_v1"), QStringLiteral("pin_hash_v1"), QStringLiteral("pin_fail_count"),
                QStringLiteral("pin_lock_until"), QStringLiteral("pref_theme"), QStringLiteral("pref_cr_license"),
                QStringLiteral("pref_clean_reminders"), QStringLiteral("pref_clean_days"),
                QStringLiteral("pref_home_state"), QStringLiteral("pref_dismissed_notices")};
    }

    template <class Screen, class... Args>
    Screen* open(Args&&... args)
    {
        auto* screen = new Screen(std::forward<Args>(args)...);
        navigator.push(screen);
        return screen;
    }
    // The content of the dialog or sheet of that name once it is shown; null when none came.
    QWidget* awaitPanel(const QString& name)
    {
        QWidget* found = nullptr;
        (void)QTest::qWaitFor([&] { return (found = navigator.findChild<QWidget*>(name)) != nullptr; }, 5000);
        return found;
    }
    bool awaitPanelGone(const QString& name)
    {
        return QTest::qWaitFor([&] { return navigator.findChild<ui::ModalPanel*>() == nullptr; }, 5000)
            && navigator.findChild<QWidget*>(name) == nullptr;
    }
    QString awaitSnack()
    {
        (void)QTest::qWaitFor([&] { return snacks.hasMessage(); }, 5000);
        return snacks.hasMessage() ? snacks.message() : QString();
    }

    DataHome home;
    std::shared_ptr<FailableKeyStore> store =
        std::make_shared<FailableKeyStore>(QStringLiteral("Quelbrook test ") + home.root());
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::unique_ptr<AppState> state =
        std::make_unique<AppState>(AppState::Options{store, scheduler->clock(), scheduler, 1000});
    ui::Navigator navigator{new QWidget};
    ui::SnackHost snacks{&navigator};
};
