#include "../screens/items/item_form_fixture.h"

#include "app/ui/widgets/nfa_card.h"
#include "support/applied_theme.h"

#include <QVBoxLayout>

#include <optional>

namespace {

class NfaNoticeCardTest : public ItemFormFixture {};

// Cards are made, as the pages make them, before they have a parent; they follow the state all
// the same: "Got it" hides every card of that notice at once, cards of other notices stay, and
// showing dismissed notices again brings them back.
TEST_F(NfaNoticeCardTest, gotItHidesEveryCardOfItsNoticeAtOnceButNotCardsOfOtherNotices)
{
    auto* column = new QVBoxLayout(firstPage);
    const auto place = [&](const QString& message, const QString& id) {
        auto* card = new ui::NfaNoticeCard(*state, message, id);
        column->addWidget(card);
        return card;
    };
    auto* first = place(ui::NfaNoticeCard::itemMessage(), ui::NfaNoticeCard::itemNoticeId());
    auto* second = place(ui::NfaNoticeCard::itemMessage(), ui::NfaNoticeCard::itemNoticeId());
    auto* other = place("Sale notice", "nfa_bill_of_sale_covered");
    QCoreApplication::processEvents();
    ASSERT_TRUE(first->isVisible());
    ASSERT_TRUE(other->isVisible());
    first->findChild<QPushButton*>("got-it-nfa_item")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return state->isNoticeDismissed("nfa_item"); }, 5000));
    EXPECT_FALSE(first->isVisible());
    EXPECT_FALSE(second->isVisible());
    EXPECT_TRUE(other->isVisible());
    auto* again = place(ui::NfaNoticeCard::itemMessage(), ui::NfaNoticeCard::itemNoticeId());
    QCoreApplication::processEvents();
    EXPECT_FALSE(again->isVisible()) << "a card made after the dismissal";

    await(state->resetDismissedNotices());
    QCoreApplication::processEvents();
    for (auto* card : {first, second, again})
        EXPECT_TRUE(card->isVisible());
}


TEST_F(NfaNoticeCardTest, gotItIsReadableTextOnTheCardInEitherThemeAndWithoutOne)
{
    for (const std::optional<ui::Brightness> brightness : {std::optional<ui::Brightness>(), std::optional(ui::Brightness::dark),
                                                           std::optional(ui::Brightness::light)}) {
        SCOPED_TRACE(brightness ? int(*brightness) : -1);
        std::optional<AppliedTheme> theme;
        if (brightness)
            theme.emplace(*brightness);
        auto* card = new ui::NfaNoticeCard(*state, "Sale notice", "pdf_bill_of_sale", firstPage);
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

// The three links are drawn in the message's colour, outlined in it: their words (not only their
// icons) are drawn in it.
TEST_F(NfaNoticeCardTest, theLinksAreInTheMessagesColourInEitherTheme)
{
    for (const ui::Brightness brightness : {ui::Brightness::dark, ui::Brightness::light}) {
        SCOPED_TRACE(int(brightness));
        const AppliedTheme theme(brightness);
        const QColor message = ui::currentTheme().scheme.onErrorContainer;
        auto* card = new ui::NfaNoticeCard(*state, ui::NfaNoticeCard::itemMessage(), "nfa_links", firstPage);
        card->resize(700, 240);
        card->show();
        QCoreApplication::processEvents();
        const QImage picture = card->grab().toImage();
        const QList<QPushButton*> links = card->findChildren<QPushButton*>(Qt::FindChildrenRecursively);
        int checked = 0;
        for (const QPushButton* link : links) {
            if (link->property("variant").toString() != QStringLiteral("outlined"))
                continue;
            SCOPED_TRACE(link->text().toStdString());
            const QRect area(link->mapTo(card, QPoint(0, 0)), link->size());
            const QColor cardColour = picture.pixelColor(area.left() - 2, area.center().y());
            QColor strongest = cardColour;
            // The words' right half: clear of the icon at the left and of the outline.
            for (int y = area.center().y() - 6; y <= area.center().y() + 6; ++y)
                for (int x = area.center().x(); x < area.right() - 4; ++x) {
                    const QColor pixel = picture.pixelColor(x, y);
                    if (contrastRatio(pixel, cardColour) > contrastRatio(strongest, cardColour))
                        strongest = pixel;
                }
            EXPECT_LT(contrastRatio(strongest, message), 1.1) << qPrintable(strongest.name()) << " " << qPrintable(message.name());
            ++checked;
        }
        EXPECT_EQ(checked, 3);
        delete card;
    }
}

} // namespace
