#pragma once
// A report options page on a navigator over a started AppState with its real encrypted
// collection in a private data folder, the clock at 5 March 2026, and the root messenger.

#include "app/app_state.h"
#include "app/models/item_kind.h"
#include "app/ui/navigator.h"
#include "app/ui/screens/reports/pdf_output_screen.h"
#include "app/ui/snack.h"
#include "support/data_home.h"
#include "support/manual_scheduler.h"
#include "support/memory_key_value_store.h"
#include "support/wait_for.h"

#include <QTest>

#include <gtest/gtest.h>

class ReportScreenFixture : public ::testing::Test {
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

    template <class Screen>
    Screen* open()
    {
        auto* screen = new Screen;
        navigator.push(screen);
        return screen;
    }
    // Waits until the output screen is on top (or a message was shown); null when none came.
    ui::PdfOutputScreen* awaitOutput()
    {
        (void)QTest::qWaitFor([&] { return qobject_cast<ui::PdfOutputScreen*>(navigator.currentPage()) || snacks.hasMessage(); }, 20000);
        return qobject_cast<ui::PdfOutputScreen*>(navigator.currentPage());
    }
    // Saves the record of the kind and gives its id.
    QString save(const models::ItemKind& kind, data::Record record)
    {
        return await(kind.repo(*state.db()).save(std::move(record)));
    }

    DataHome home;
    std::shared_ptr<MemoryKeyValueStore> store = std::make_shared<MemoryKeyValueStore>();
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    AppState state{AppState::Options{store, scheduler->clock(), scheduler, 1000}};
    ui::Navigator navigator{new QWidget};
    ui::SnackHost snacks{&navigator};
};
