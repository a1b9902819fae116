#include "app/app_state.h"

#include "support/data_home.h"
#include "support/memory_key_value_store.h"
#include "support/wait_for.h"

#include <gtest/gtest.h>

namespace {

// The home jurisdiction read at start-up: only a code the jurisdiction table knows is in force,
// and the stored text is left as it was either way.
TEST(AppStateHomeStateTest, startUpKeepsOnlyAKnownCodeAndLeavesTheStoredText)
{
    const struct {
        const char* stored;
        std::optional<QString> inForce;
    } cases[] = {{"TX", QStringLiteral("TX")}, {"VI", QStringLiteral("VI")}, {"ZZ", std::nullopt},
                 {"tx", std::nullopt}, {"", std::nullopt}};
    for (const auto& c : cases) {
        DataHome home;
        auto store = std::make_shared<MemoryKeyValueStore>();
        store->values.insert(QStringLiteral("pref_home_state"), QString::fromLatin1(c.stored));
        AppState state{AppState::Options{store, systemClock(), nullptr, 1000}};
        await(state.init());
        ASSERT_NE(state.status(), AppStatus::error) << c.stored;
        EXPECT_EQ(state.homeState(), c.inForce) << c.stored;
        EXPECT_EQ(store->values.value(QStringLiteral("pref_home_state")), QString::fromLatin1(c.stored)) << c.stored;
    }
}

} // namespace
