/*
 * Checks whether the start-up notice is due, judged by a version number in the key store, and what
 * acknowledging it records. Loading compares the stored text with version 1; acknowledging changes
 * the version in memory, writes it with the time, and signals only when the writes have succeeded.
 */
#include "app/app_state.h"

#include "support/manual_scheduler.h"
#include "support/memory_key_value_store.h"

#include <QCoroTask>
#include <QRegularExpression>
#include <QSignalSpy>
#include "support/task_failure.h"

#include <gtest/gtest.h>

namespace {

class AppStateStartupNoticeTest : public ::testing::Test {
protected:
    std::shared_ptr<MemoryKeyValueStore> store = std::make_shared<MemoryKeyValueStore>();
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    AppState state{AppState::Options{store, scheduler->clock(), scheduler, 1000}};
};

TEST_F(AppStateStartupNoticeTest, noticeIsDueUntilVersionOneIsStored)
{
    // The notice is due below version 1, and text that is no number counts as due. A higher
    // version such as 2 also covers this notice, so the test is not for equality.
    const struct {
        std::optional<QString> stored;
        bool due;
    } cases[] = {{std::nullopt, true}, {QStringLiteral("0"), true}, {QStringLiteral("one"), true},
                 {QStringLiteral("1"), false}, {QStringLiteral("2"), false}};
    for (const auto& c : cases) {
        store->values.remove(QStringLiteral("pref_startup_notice_version"));
        if (c.stored)
            store->values.insert(QStringLiteral("pref_startup_notice_version"), *c.stored);
        await(state.loadStartupNotice());
        EXPECT_EQ(state.needsStartupNotice(), c.due) << qPrintable(c.stored.value_or(QStringLiteral("(none)")));
    }
}

TEST_F(AppStateStartupNoticeTest, acknowledge_storesVersionAndUtcTimeThenNotifies)
{
    // The milliseconds are not zero and the time is UTC, so the stored text has to show both the
    // .123 and the closing Z.
    scheduler->now = QDateTime(QDate(2025, 3, 1), QTime(13, 5, 9, 123), Qt::UTC);
    QSignalSpy changed(&state, &AppState::changed);
    await(state.acknowledgeStartupNotice());
    EXPECT_EQ(store->values.value(QStringLiteral("pref_startup_notice_version")), QStringLiteral("1"));
    EXPECT_EQ(store->values.value(QStringLiteral("pref_startup_notice_ack_at")), QStringLiteral("2025-03-01T13:05:09.123Z"));
    EXPECT_FALSE(state.needsStartupNotice());
    EXPECT_EQ(changed.count(), 1);
}

TEST_F(AppStateStartupNoticeTest, failedAcknowledgement_sendsNoNotification)
{
    store->failing = true;
    QSignalSpy changed(&state, &AppState::changed);
    // Memory changes before the write, so the notice stays away for this run even though nothing
    // was stored. As no signal is sent, a listener is not told of that change.
    EXPECT_TASK_THROW(state.acknowledgeStartupNotice(), security::KeyStoreError);
    EXPECT_EQ(changed.count(), 0);
    EXPECT_FALSE(state.needsStartupNotice()) << "the version is 1 in memory already";
}

} // namespace
