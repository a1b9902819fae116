#include "../screens/items/item_form_fixture.h"

#include "app/ui/widgets/nfa_card.h"
#include "support/applied_theme.h"

#include <optional>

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


TEST_F(NfaNoticeCardTest, gotItIsReadableTextOnTheCardInEitherThemeAndWithoutOne)
{
    for (const std::optional<ui::Brightness> brightness : {std::optional<ui::Brightness>(), std::optional(ui::Brightness::dark),
                                                           std::optional(ui::Brightness::light)}) {
        SCOPED_TRACE(brightness ? int(*brightness) : -1);
        std::optional<AppliedTheme> theme;
        if (brightness)
            theme.emplace(*brightness);
        auto* card = new ui::NfaNoticeCard("Sale notice", "pdf_bill_of_sale", firstPage);
        card->resize(600, 200);
        card->show();
        QCoreApplication::processEvents();
        const QImage picture = card->grab().toImage();
        const QRect button = card->findChild<QPushButton*>("got-it-pdf_bill_of_sale")->geometry();
        // No plate of another colour behind the words, and the words stand out from the card.
        const QPoint cardSpot(button.left() - 4, button.center().y());
        EXPECT_EQ(picture.pixelColor(button.topLeft() + QPoint(1, 1)), picture.pixelColor(cardSpot));
        EXPECT_GE(strongestContrast(picture, button, cardSpot), 4.5);
        delete card;
    }
}

} // namespace
