#pragma once
// A navigator over a started AppState with its real encrypted collection in a private data
// folder, preferences in memory, the clock at 5 March 2026 9:30, and the root messenger, which
// closing or opening a page clears.

#include "app/app_state.h"
#include "app/ui/kit/snack.h"
#include "app/ui/shell/navigator.h"
#include "support/data_home.h"
#include "support/manual_scheduler.h"
#include "support/memory_key_value_store.h"
#include "support/wait_for.h"

#include <gtest/gtest.h>

class StartedAppFixture : public ::testing::Test {
protected:
    void SetUp() override
    {
        scheduler->now = QDateTime(QDate(2026, 3, 5), QTime(9, 30));
        await(state.init());
        ASSERT_NE(state.db(), nullptr);
        AppState::provide(&navigator, &state);
        navigator.resize(1280, 720);
        navigator.show();
        ui::rootMessenger() = &snacks;
    }
    void TearDown() override { ui::rootMessenger() = nullptr; }

    DataHome home;
    std::shared_ptr<MemoryKeyValueStore> store = std::make_shared<MemoryKeyValueStore>();
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    AppState state{AppState::Options{store, scheduler->clock(), scheduler, 1000}};
    ui::Navigator navigator{new QWidget};
    ui::SnackHost snacks{&navigator};
    // As in the program: a page pushed or closed clears the message on display.
    ui::SnackBarRouteObserver routes{&navigator};
};
