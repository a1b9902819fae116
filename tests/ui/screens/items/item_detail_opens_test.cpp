// The pages the item page opens: the laws screen from the NFA card, the trust's page from the
// trust badge.
#include "item_form_fixture.h"
#include "support/on_screen.h"

#include "app/services/trust_store.h"
#include "app/ui/screens/items/item_detail_screen.h"
#include "app/ui/screens/laws/laws_screen.h"
#include "app/ui/screens/trusts/trust_edit_screen.h"
#include "app/ui/widgets/nfa_card.h"
#include "app/ui/widgets/rows_view.h"
#include "app/ui/widgets/tile_delegate.h"
#include "app/ui/widgets/trust_badge.h"

namespace {

using data::Record;
using models::firearmKind;
using models::suppressorKind;

class ItemDetailOpensTest : public ItemFormFixture {
protected:
    template <class T>
    T* pageOnTop() const
    {
        // Polls for up to 5 seconds, as a page may be pushed only after the click has returned. On
        // a timeout the result is null, so callers assert it before use.
        T* found = nullptr;
        (void)QTest::qWaitFor([&] { return (found = qobject_cast<T*>(navigator->currentPage())) != nullptr; }, 5000);
        return found;
    }
};

TEST_F(ItemDetailOpensTest, lawsAndResourcesOnTheNfaCardOpensTheLawsScreen)
{
    ui::ItemDetailScreen* item = openPage(suppressorKind(), put(suppressorKind(), Record{{"make", "SilencerCo"}, {"model", "Omega"}}));
    auto* card = item->findChild<ui::NfaNoticeCard*>("nfa-card-" + ui::NfaNoticeCard::itemNoticeId());
    ASSERT_TRUE(card && card->isVisible());
    auto* laws = card->findChild<QPushButton*>("nfa-laws");
    ASSERT_TRUE(laws);
    EXPECT_EQ(laws->text(), QStringLiteral("Laws && Resources")) << "shown as Laws & Resources, without a shortcut letter";
    ASSERT_TRUE(laws->isEnabled());
    QTest::mouseClick(laws, Qt::LeftButton);
    auto* screen = pageOnTop<ui::LawsScreen>();
    ASSERT_TRUE(screen);
    EXPECT_TRUE(screen->findChild<QWidget*>("laws-home-state"));
    navigator->pop();
    // The same page object comes back, not one built anew.
    EXPECT_EQ(navigator->currentPage(), item);
}

TEST_F(ItemDetailOpensTest, theTrustBadgeOpensItsTrustsPageOnlyWhenTheTrustIsKnown)
{
    const QString trust = await(state->trusts().save(Record{{"name", "Smith Family Trust"}, {"trustees", "Ann"}}));
    struct Case {
        const char* what;
        QString trustId;
        bool opens;
        QString shownName;
    };
    const Case cases[] = {
        {"a trust that exists", trust, true, QStringLiteral("Smith Family Trust")},
        {"a trust that is not there", QStringLiteral("no-such-trust"), false, QString()},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        const QString gun = put(firearmKind(), Record{{"make", "Colt"}, {"model", "Python"}, {"registeredTo", "Trust"}, {"trustId", c.trustId}});
        ui::ItemDetailScreen* item = openPage(firearmKind(), gun);
        ui::TrustBadge* badge = nullptr;
        // The trusts' names arrive after the record; the page built again with them is laid out
        // on a later turn of the event loop.
        ASSERT_TRUE(QTest::qWaitFor([&] {
            // Looked up again at each poll, because building the page again can replace the badge.
            // A known trust also has to wait until the badge is tappable; for an unknown one that
            // never comes, so being on screen is enough.
            badge = item->findChild<ui::TrustBadge*>("trust-badge");
            return onScreen(badge) && (!c.opens || badge->isTappable());
        }, 5000));
        auto* name = badge->findChild<QLabel*>("trust-badge-name");
        // A badge without a name label and one with an empty label both read as an empty string
        // here.
        EXPECT_EQ(name ? name->text() : QString(), c.shownName);
        QTest::mouseClick(badge, Qt::LeftButton);
        // Lets a page change that the click may have queued run first, so that the check below for
        // an unchanged page means something.
        QCoreApplication::processEvents();
        if (!c.opens) {
            EXPECT_FALSE(badge->isTappable());
            EXPECT_EQ(navigator->currentPage(), item);
            // Closes the item page so that the next case starts from the first page.
            navigator->pop();
            continue;
        }
        auto* trustPage = pageOnTop<ui::TrustEditScreen>();
        ASSERT_TRUE(trustPage);
        ASSERT_TRUE(QTest::qWaitFor([&] { return trustPage->isLoaded(); }, 5000));
        EXPECT_EQ(trustPage->trustId(), std::optional<QString>(trust));
        EXPECT_EQ(trustPage->findChild<QLineEdit*>("trust-name")->text(), QStringLiteral("Smith Family Trust"));
        // The trust's page lists the firearm that names it in trustId. The rows may arrive after
        // the trust itself has loaded, hence a wait of their own.
        EXPECT_TRUE(QTest::qWaitFor([&] {
            const QAbstractItemModel* items = trustPage->itemsView()->model();
            return items->rowCount() == 1 && items->index(0, 0).data(ui::TileDelegate::keyRole).toString() == "trust-item-" + gun;
        }, 5000));
        // Back on the item page, the badge opens the trust from the keyboard as well.
        navigator->pop();
        ASSERT_EQ(navigator->currentPage(), item);
        // Fetched afresh, since the item page may have built another badge while the trust's page
        // lay over it.
        badge = item->findChild<ui::TrustBadge*>("trust-badge");
        badge->setFocus();
        QTest::keyClick(badge, Qt::Key_Return);
        ASSERT_TRUE(pageOnTop<ui::TrustEditScreen>());
        // The first pop closes the trust's page, the second the item page below it.
        navigator->pop();
        navigator->pop();
    }
}

} // namespace
