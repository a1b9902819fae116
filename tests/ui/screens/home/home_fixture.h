/*
 * Brings up the whole application state before any widget, then builds the window on top of it, so
 * that each test starts unlocked with the home page shown. The order in SetUp matters: the clock
 * is set, the state is initialised and given its PIN, and only then is the home screen made from
 * it. TearDown takes the window down while the state is still alive. The helpers look widgets up
 * by object name inside the navigator, save records through the state's database and send Ctrl
 * shortcuts.
 */
#pragma once
// The home screen as the first page of a navigator over an unlocked AppState with its real
// encrypted collection in a private data folder, the clock at 5 March 2026, and the root
// messenger.

#include "app/app_state.h"
#include "app/models/item_kind.h"
#include "app/ui/kit/snack.h"
#include "app/ui/screens/home/home_screen.h"
#include "app/ui/shell/modal.h"
#include "app/ui/shell/navigator.h"
#include "support/data_home.h"
#include "support/manual_scheduler.h"
#include "support/memory_key_value_store.h"
#include "support/wait_for.h"

#include <QApplication>
#include <QTest>

#include <gtest/gtest.h>

class HomeFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        scheduler->now = QDateTime(QDate(2026, 3, 5), QTime(9, 30));
        await(state.init());
        await(state.setInitialPin(QStringLiteral("2468")));
        // A failure here ends SetUp early and the test body does not run. TearDown still does, and
        // resetting an empty navigator is harmless.
        ASSERT_EQ(state.status(), AppStatus::unlocked);
        home = new ui::HomeScreen(state);
        navigator = std::make_unique<ui::Navigator>(home);
        AppState::provide(navigator.get(), &state);
        snacks = new ui::SnackHost(navigator.get());
        ui::rootMessenger() = snacks;
        navigator->resize(1280, 720);
        navigator->show();
        // Focus belongs to the active window, and ctrl() and the keyboard tests depend on
        // QApplication::focusWidget().
        QApplication::setActiveWindow(navigator.get());
        (void)QTest::qWaitForWindowExposed(navigator.get());
        QApplication::processEvents();
    }
    void TearDown() override
    {
        // The global pointer is cleared before the window goes, so it does not outlast the snack
        // host it points to.
        ui::rootMessenger() = nullptr;
        navigator.reset();
    }

    template <class W = QWidget>
    W* find(const QString& name) const
    {
        return navigator->findChild<W*>(name);
    }
    ui::ModalPanel* openPanel() const
    {
        for (ui::ModalPanel* panel : navigator->findChildren<ui::ModalPanel*>())
            if (panel->isVisible())
                return panel;
        return nullptr;
    }
    // Saves the record of the kind and gives its id.
    QString save(const models::ItemKind& kind, data::Record record)
    {
        return await(kind.repo(*state.db()).save(std::move(record)));
    }
    void ctrl(Qt::Key key)
    {
        // With nothing focused the key goes to the home screen itself.
        QWidget* target = QApplication::focusWidget() ? QApplication::focusWidget() : home;
        QTest::keyClick(target, key, Qt::ControlModifier);
        QApplication::processEvents();
    }

    // Members are destroyed in reverse order, so the navigator goes before the state and the data
    // folder goes last. The store and scheduler must stay above the state, whose initialiser uses
    // them.
    DataHome dataHome;
    std::shared_ptr<MemoryKeyValueStore> store = std::make_shared<MemoryKeyValueStore>();
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    AppState state{AppState::Options{store, scheduler->clock(), scheduler, 1000}};
    ui::HomeScreen* home = nullptr;
    std::unique_ptr<ui::Navigator> navigator;
    QPointer<ui::SnackHost> snacks;
};
