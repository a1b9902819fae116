#include "../screens/items/item_form_fixture.h"

#include "app/ui/widgets/nfa_card.h"

namespace {

class NfaNoticeCardTest : public ItemFormFixture {};

TEST_F(NfaNoticeCardTest, gotItHidesTheItemCardForGoodButNotCardsOfOtherNotices)
{
    auto* first = new ui::NfaNoticeCard(ui::NfaNoticeCard::itemMessage(), ui::NfaNoticeCard::itemNoticeId(), firstPage);
    EXPECT_TRUE(first->findChild<QLabel*>());
    first->findChild<QPushButton*>("got-it-nfa_item")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->isNoticeDismissed("nfa_item"); }, 5000));
    auto* again = new ui::NfaNoticeCard(ui::NfaNoticeCard::itemMessage(), ui::NfaNoticeCard::itemNoticeId(), firstPage);
    EXPECT_TRUE(again->isHidden());
    EXPECT_FALSE(again->findChild<QLabel*>());
    auto* other = new ui::NfaNoticeCard("Sale notice", "pdf_bill_of_sale", firstPage);
    EXPECT_TRUE(other->findChild<QLabel*>());
}

} // namespace
