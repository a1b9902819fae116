/*
 * Checks how notices are named, dismissed and stored, and what the user is told when a link cannot
 * be opened. The widget tests share an AppState over an in-memory store and provide it to a bare
 * screen, from which the code under test looks it up. Dismissals are checked through the state and
 * in the stored text.
 */
#include "app/ui/notices.h"

#include "app/app_state.h"
#include "app/ui/external_link.h"
#include "app/ui/kit/snack.h"
#include "support/memory_key_value_store.h"
#include "support/wait_for.h"

#include <QCoroTask>
#include <gtest/gtest.h>

namespace {

TEST(NoticesTest, pdfIds_areLowerCaseWithUnderscores)
{
    // Letters become lower case and a run of other characters becomes a single underscore, so " &
    // " gives "_". A run at the end is kept too: "(full)" ends as "full_".
    const struct {
        const char* key;
        const char* id;
    } cases[] = {
        {"item_sheet", "pdf_item_sheet"},
        {"Item Sheet", "pdf_item_sheet"},
        {"Acquisition & Disposition Ledger", "pdf_acquisition_disposition_ledger"},
        {"collection_report_masked", "pdf_collection_report_masked"},
        {"NFA report (full)", "pdf_nfa_report_full_"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(ui::Notices::pdf(QString::fromLatin1(c.key)), QLatin1String(c.id)) << c.key;
}

class NoticeWidgetsTest : public ::testing::Test {
protected:
    // Declared before the state, which takes it in its options; the test keeps its own share to
    // read what was written.
    std::shared_ptr<MemoryKeyValueStore> store = std::make_shared<MemoryKeyValueStore>();
    AppState state{AppState::Options{store, systemClock(), nullptr, 1000}};
    QWidget screen;
    void SetUp() override { AppState::provide(&screen, &state); }
};

TEST_F(NoticeWidgetsTest, gotIt_dismissesTheNoticeForEveryScreen)
{
    auto* button = new ui::GotItButton(state, QStringLiteral("laws_disclaimer"), std::nullopt, &screen);
    EXPECT_EQ(button->objectName(), QStringLiteral("got-it-laws_disclaimer"));
    EXPECT_EQ(button->text(), QStringLiteral("Got it"));
    EXPECT_FALSE(ui::noticeDismissed(&screen, QStringLiteral("laws_disclaimer")));
    button->click();
    EXPECT_TRUE(ui::noticeDismissed(&screen, QStringLiteral("laws_disclaimer")));
    // The dismissed ids are kept as a JSON array under a single key.
    EXPECT_EQ(store->values.value(QStringLiteral("pref_dismissed_notices")), QStringLiteral("[\"laws_disclaimer\"]"));
}

TEST_F(NoticeWidgetsTest, gotIt_dismissesInTheStateItIsGivenBeforeItHasAParent)
{
    // Made and pressed before it is placed in a window: no parent carries a state yet.
    ui::GotItButton button(state, QStringLiteral("pdf_item_sheet"));
    button.click();
    EXPECT_TRUE(state.isNoticeDismissed(QStringLiteral("pdf_item_sheet")));
    EXPECT_EQ(store->values.value(QStringLiteral("pref_dismissed_notices")), QStringLiteral("[\"pdf_item_sheet\"]"));
}

TEST_F(NoticeWidgetsTest, linkNobodyOpens_saysSoAndHoldsTheIdleLockMeanwhile)
{
    ui::SnackHost host(&screen);
    ui::rootMessenger() = &host;
    // No real count is -1, so this value would show that the opener was never called.
    int holdsSeen = -1;
    ui::setLinkOpener([&](const QUrl&) {
        // Read inside the opener, while the link is being opened; afterwards the hold must be gone
        // even though opening failed.
        holdsSeen = state.autoLockHolds();
        return false;
    });
    await(ui::openExternalLink(&screen, QStringLiteral("https://www.atf.gov/")));
    EXPECT_EQ(holdsSeen, 1);
    EXPECT_EQ(state.autoLockHolds(), 0);
    EXPECT_EQ(host.message(), QStringLiteral("No web browser found to open https://www.atf.gov/"));

    bool opened = false;
    // The assignment also yields true, which reports the link as opened.
    ui::setLinkOpener([&](const QUrl&) { return opened = true; });
    // Without this the message from the failed attempt would still be there for the check below.
    host.clear();
    await(ui::openExternalLink(&screen, QStringLiteral("https://www.atf.gov/")));
    EXPECT_TRUE(opened);
    EXPECT_FALSE(host.hasMessage());

    opened = false;
    await(ui::openExternalLink(&screen, QStringLiteral("not a link")));
    // Text that is not a link never reaches the opener, but the user gets the same message.
    EXPECT_FALSE(opened);
    EXPECT_EQ(host.message(), QStringLiteral("No web browser found to open not a link"));
    ui::rootMessenger() = nullptr;
    // The opener above refers to locals of this test, and the messenger to its host, so both are
    // replaced before those go.
    ui::setLinkOpener([](const QUrl&) { return false; });
}

} // namespace
