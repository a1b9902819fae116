/*
 * Drives the merging of one ammunition lot into another from the item page, through its menu
 * entry, the merge card and the card's buttons. Each test stores its lots, opens the page of the
 * lot that is to go, and opens the card on it; texts and rows are then found by object name on
 * whichever page is on top, so the page under test has to be the current one. Outcomes are checked
 * on the screen and, where a merge is confirmed, in the stored lots as well.
 */
#include "item_form_fixture.h"

#include "app/ui/screens/items/item_detail_screen.h"
#include "app/ui/widgets/actions_menu.h"
#include "app/ui/widgets/merge_lot_card.h"

#include <QAction>
#include <QMenu>
#include <QRegularExpression>

namespace {

using data::Record;
using models::ammoKind;

class ItemDetailMerge : public ItemFormFixture {
protected:
    // A lot stored with a count of 0 unless it has one.
    QString put(const models::TableItemKind& kind, Record lot)
    {
        if (!lot.contains("quantity"))
            lot.set("quantity", 0);
        return ItemFormFixture::put(kind, lot);
    }
    ui::ItemDetailScreen* page(const QString& id)
    {
        auto* screen = new ui::ItemDetailScreen(*state, ammoKind(), id);
        navigator->push(screen);
        // A fatal ASSERT returns without a value, so it cannot stand in a helper that returns a
        // pointer. A load that times out is reported here, and the test goes on with the page.
        EXPECT_TRUE(QTest::qWaitFor([screen] { return screen->isLoaded(); }, 10000));
        return screen;
    }
    // Null while the page on top is no item page, which the wait after a merge allows for.
    ui::ItemDetailScreen* top() const { return qobject_cast<ui::ItemDetailScreen*>(navigator->currentPage()); }
    template <class T = QWidget>
    T* onTop(const QString& name) const
    {
        return navigator->currentPage()->findChild<T*>(name);
    }
    ui::MergeLotCard* openCard(ui::ItemDetailScreen* screen)
    {
        screen->actionsMenu()->actionsMenu()->findChild<QAction*>("item-merge-into")->trigger();
        auto* card = onTop<ui::MergeLotCard>("merge-lot-card");
        EXPECT_TRUE(card);
        EXPECT_TRUE(QTest::qWaitFor([card] { return card->isLoaded(); }, 5000));
        return card;
    }
    QStringList cardTexts(ui::MergeLotCard* card) const
    {
        QStringList texts;
        // Only the card's own labels count, not those inside its target rows, and empty ones are
        // skipped. The tests rely on the positions: 0 is the heading, 1 the sentence below it.
        for (QLabel* label : card->findChildren<QLabel*>())
            if (!label->text().isEmpty() && label->parentWidget() == card)
                texts << label->text();
        return texts;
    }
    QStringList targets(ui::MergeLotCard* card) const
    {
        QStringList ids;
        // "merge-target-" has 13 characters, so mid(13) leaves the lot's id.
        for (QWidget* row : card->findChildren<QWidget*>(QRegularExpression("^merge-target-")))
            ids << row->objectName().mid(13);
        return ids;
    }
    std::optional<Record> stored(const QString& id) { return await(ammoKind().repo(db()).getOne(id)); }
};

TEST_F(ItemDetailMerge, theCardOffersLotsOfTheSameTypeTheCaliberFirstAndSaysWhatMoves)
{
    const QString lot = put(ammoKind(), Record{{"caliber", "9mm"}, {"brand", "Zeta"}, {"quantity", 50}});
    const QString other = put(ammoKind(), Record{{"caliber", ".45 ACP"}, {"brand", "Alpha"}});
    // Calibers match without regard to case or outer spaces, so " 9MM " counts as 9mm and Omega
    // comes before Alpha. The archived lot and the one of type Arrows are not offered.
    const QString same = put(ammoKind(), Record{{"caliber", " 9MM "}, {"brand", "Omega"}});
    put(ammoKind(), Record{{"caliber", "9mm"}, {"brand", "Old"}, {"archived", true}});
    put(ammoKind(), Record{{"caliber", "X"}, {"lotType", "Arrows"}, {"brand", "Easton"}});
    ui::MergeLotCard* card = openCard(page(lot));
    EXPECT_EQ(targets(card), (QStringList{same, other}));
    EXPECT_EQ(cardTexts(card).at(1), QStringLiteral("Pick the lot to keep. This lot's 50 rounds and its count history "
                                                    "move there, and this lot is removed."));
    onTop<QPushButton>("merge-target-" + other)->click();
    const QStringList texts = cardTexts(card);
    EXPECT_EQ(texts.at(0), QStringLiteral(".45 ACP – Alpha?").prepend("Merge into "));
    EXPECT_TRUE(texts.at(1).startsWith("50 rounds and the count history of 9mm – Zeta move to .45 ACP – Alpha (0 rounds now, 50 after)."))
        << texts.at(1).toStdString();
    // Cancelling the confirmation goes back to the list of both targets and leaves the card open.
    onTop<QPushButton>("merge-cancel")->click();
    EXPECT_EQ(targets(card).size(), 2);
}

TEST_F(ItemDetailMerge, theOnlyLotOfItsTypeHasNothingToMergeInto)
{
    const QString lot = put(ammoKind(), Record{{"caliber", "X"}, {"lotType", "Crossbow bolts"}, {"brand", "B"}});
    put(ammoKind(), Record{{"caliber", "9mm"}, {"brand", "A"}});
    ui::MergeLotCard* card = openCard(page(lot));
    EXPECT_TRUE(cardTexts(card).contains("There is no other lot of this type to merge into."));
    EXPECT_TRUE(cardTexts(card).at(1).contains(" bolts and its count history"));
}

TEST_F(ItemDetailMerge, deleteAndMergeCardsExcludeEachOther)
{
    const QString lot = put(ammoKind(), Record{{"caliber", "9mm"}, {"brand", "A"}});
    ui::ItemDetailScreen* screen = page(lot);
    openCard(screen);
    screen->actionsMenu()->actionsMenu()->findChild<QAction*>("item-delete")->trigger();
    EXPECT_TRUE(onTop("confirm-delete-item"));
    // Checked without a wait: the merge card must have left the page by the time the trigger
    // returns, since findChild still finds a widget that is only waiting for deleteLater.
    EXPECT_FALSE(onTop("merge-lot-card"));
    openCard(screen);
    EXPECT_FALSE(onTop("confirm-delete-item"));
}

TEST_F(ItemDetailMerge, aMergeReplacesThePageAndItsUndoRestoresBothLots)
{
    const QString lot = put(ammoKind(), Record{{"caliber", "9mm"}, {"brand", "A"}, {"quantity", 50}});
    const QString kept = put(ammoKind(), Record{{"caliber", "9mm"}, {"brand", "B"}, {"quantity", 20}});
    ui::MergeLotCard* card = openCard(page(lot));
    (void)card;
    onTop<QPushButton>("merge-target-" + kept)->click();
    onTop<QPushButton>("merge-confirm")->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return top() && top()->itemId() == kept; }, 5000));
    // The kept lot's page takes the place of the merged one's: the first page and this one make 2,
    // where a push on top would make 3.
    EXPECT_EQ(navigator->depth(), 2);
    EXPECT_TRUE(QTest::qWaitFor([&] { return snacks->message() == "Merged 9mm – A into 9mm – B"; }, 5000));
    // 20 kept and 50 moved make 70; the undo below splits them into 20 and 50 again.
    EXPECT_EQ(data::quantityOf(*stored(kept)), 70);
    EXPECT_TRUE(data::isDeletedRow(*stored(lot)));

    QPushButton* undo = nullptr;
    for (QPushButton* button : window->findChildren<QPushButton*>())
        if (button->text() == "Undo" && button->isVisible())
            undo = button;
    ASSERT_TRUE(undo);
    undo->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return !data::isDeletedRow(*stored(lot)); }, 5000));
    // Only the merged lot's return is waited for, so the undo must have put the kept lot's count
    // back by then too.
    EXPECT_EQ(data::quantityOf(*stored(kept)), 20);
    EXPECT_EQ(data::quantityOf(*stored(lot)), 50);
}

TEST_F(ItemDetailMerge, aFailedMergeLeavesThePageUsableWithItsSentence)
{
    const QString lot = put(ammoKind(), Record{{"caliber", "9mm"}, {"brand", "A"}, {"quantity", 5}});
    const QString gone = put(ammoKind(), Record{{"caliber", "9mm"}, {"brand", "B"}});
    ui::ItemDetailScreen* screen = page(lot);
    openCard(screen);
    onTop<QPushButton>("merge-target-" + gone)->click();
    // Deleting the target after it was picked, but before the confirmation, is what makes the
    // merge fail.
    await(ammoKind().repo(db()).softDelete(gone));
    onTop<QPushButton>("merge-confirm")->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return snacks->message() == "The lots could not be merged. Please try again."; }, 5000));
    EXPECT_EQ(top(), screen);
    EXPECT_FALSE(screen->isBusy());
    EXPECT_TRUE(screen->actionsMenu()->actionsMenu()->findChild<QAction*>("item-merge-into")->isEnabled());
    EXPECT_FALSE(data::isDeletedRow(*stored(lot)));
}

} // namespace
