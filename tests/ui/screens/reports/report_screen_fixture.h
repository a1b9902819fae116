#pragma once
// A report options page on a navigator over a started AppState with its real encrypted
// collection in a private data folder, the clock at 5 March 2026, and the root messenger.

#include "app/models/item_kind.h"
#include "app/ui/screens/reports/pdf_output_screen.h"
#include "support/started_app_fixture.h"
#include "support/wait_for.h"

#include <QTest>

#include <gtest/gtest.h>

#include <type_traits>

class ReportScreenFixture : public StartedAppFixture {
protected:
    template <class Screen>
    Screen* open()
    {
        Screen* screen = nullptr;
        if constexpr (std::is_constructible_v<Screen, AppState&>)
            screen = new Screen(state);
        else
            screen = new Screen;
        navigator.push(screen);
        return screen;
    }
    // Waits until the output screen is on top (or a message was shown); null when none came. Two
    // busy cores take the heaviest document well past 20 s.
    ui::PdfOutputScreen* awaitOutput()
    {
        (void)QTest::qWaitFor([&] { return qobject_cast<ui::PdfOutputScreen*>(navigator.currentPage()) || snacks.hasMessage(); }, 120000);
        return qobject_cast<ui::PdfOutputScreen*>(navigator.currentPage());
    }
    // Saves the record of the kind and gives its id.
    QString save(const models::ItemKind& kind, data::Record record)
    {
        return await(kind.repo(*state.db()).save(std::move(record)));
    }
};
