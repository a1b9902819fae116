/*
 * Stores good records through the repositories, spoils single columns with direct SQL, then opens
 * the pages that read them. Each page is matched to the spoiled record it meets, and so to the
 * sentence it must show and the cause it must log. The pages read while the event loop runs, so
 * awaitSentence comes before the other checks: they mean something only once the read has ended.
 * Log entries are compared by count, before and after, because several pages record the same
 * cause.
 */
#include "app/ui/widgets/read_failure.h"

#include "app/data/app_database.h"
#include "app/data/statement.h"
#include "app/models/home_layout.h"
#include "app/models/item_kind.h"
#include "app/services/trust_store.h"
#include "app/ui/screens/home/notifications_screen.h"
#include "app/ui/screens/item_list/item_list_screen.h"
#include "app/ui/screens/items/item_detail_screen.h"
#include "app/ui/screens/items/round_log_entry_screen.h"
#include "app/ui/screens/picker/item_picker_screen.h"
#include "app/ui/screens/trusts/trust_edit_screen.h"
#include "app/ui/widgets/progress_circle.h"
#include "support/diagnostic_log_text.h"
#include "ui/screens/secondary_screen_fixture.h"

#include <QCoreApplication>
#include <QLabel>
#include <QLineEdit>
#include <QProgressBar>
#include <QPushButton>

#include <functional>

namespace {

// An unlocked collection holding a firearm whose stored creation time is bytes and an
// ammunition lot whose count is a word: values no read of the program can take in, as a damaged
// file or another program could leave them.
class ReadFailureTest : public SecondaryScreenFixture {
protected:
    void SetUp() override
    {
        SecondaryScreenFixture::SetUp();
        // A skip raised in the base class returns from the base's SetUp only, so this one has to
        // stop by itself.
        if (IsSkipped())
            return;
        await(state->setInitialPin(QStringLiteral("2468")));
        ASSERT_EQ(state->status(), AppStatus::unlocked);
        // Saved before the firearm, which needs the trust's id for its trustId.
        trust = await(state->trusts().save({{"name", "Family trust"}}));
        // Left unspoiled, for the page that must read its item well and fail only on the lots.
        readable = save(models::firearmKind(), {{"make", "Colt"}, {"model", "Python"}});
        // Registered to the trust, so that the trust's items, which are read alone, hold it.
        firearm = save(models::firearmKind(),
                       {{"make", "Ruger"}, {"model", "Mark IV"}, {"registeredTo", "Trust"}, {"trustId", trust}});
        lot = save(models::ammoKind(), {{"caliber", "9mm"}, {"brand", "Federal"}, {"quantity", 50}});
        // The records have to be saved first and spoiled afterwards by id. The ids are copied into
        // the lambda under their own names, since members cannot be captured directly.
        await(state->db()->run([firearm = firearm, lot = lot](data::Connection& connection) {
            data::Statement firearms = connection.prepare("UPDATE firearms SET created_at = x'0102' WHERE id = ?");
            firearms.bind(1, firearm).run();
            data::Statement lots = connection.prepare("UPDATE ammo_lots SET quantity = 'plenty' WHERE id = ?");
            lots.bind(1, lot).run();
        }));
    }

    QString save(const models::ItemKind& kind, data::Record record)
    {
        // Waits for the save to end and gives the id of the stored record, which the SQL and the
        // pages use later.
        return await(kind.repo(*state->db()).save(std::move(record)));
    }

    // The shown label whose text is the sentence, once there is one.
    QLabel* awaitSentence(QWidget* page, const QString& sentence)
    {
        // Stays null when five seconds pass without the sentence, so callers test the pointer and
        // the wait's own result is dropped.
        QLabel* found = nullptr;
        (void)QTest::qWaitFor(
            [&] {
                // The labels are looked up afresh at each try, since a page may make or fill its
                // label only after the read has failed. A label that has the text but is hidden,
                // itself or through a parent, does not count.
                for (QLabel* label : page->findChildren<QLabel*>()) {
                    if (label->text() == sentence && label->isVisible())
                        return (found = label) != nullptr;
                }
                return false;
            },
            5000);
        return found;
    }

    // A progress indicator still shown on the page.
    static bool spins(QWidget* page)
    {
        // Both kinds of indicator are looked for, and only visible ones count: one that is hidden
        // but still in the page is no failure.
        for (QWidget* progress : page->findChildren<ui::ProgressCircle*>())
            if (progress->isVisible())
                return true;
        for (QProgressBar* bar : page->findChildren<QProgressBar*>())
            if (bar->isVisible())
                return true;
        return false;
    }

    // Ids set in SetUp. The trust's own record can be read, though the firearm registered to it
    // cannot.
    QString trust;
    QString readable;
    QString firearm;
    QString lot;
};

} // namespace

// A page that shows a progress indicator while it reads shows its sentence when the read fails,
// with the cause in the diagnostic log, never the indicator for good.
TEST_F(ReadFailureTest, aPageWhoseReadFailsSaysSoAndRecordsTheCause)
{
    // The logged cause names the type and the field, so a case passes only if the page met the
    // damage meant for it.
    const QString dateUnread = QStringLiteral("Firearm.createdAt holds a date that cannot be read.");
    const QString countUnread = QStringLiteral("AmmoLot.quantity holds a text that is not a whole number.");
    struct Case {
        const char* page;
        // A function, not a finished page, so that each page starts its read in its own turn,
        // after the log has been counted.
        std::function<QWidget*()> open;
        QString sentence;
        QString cause;
    };
    const Case cases[] = {
        {"an item's page",
         [this] {
             return open<ui::ItemDetailScreen>(*state, models::firearmKind(), firearm);
         },
         ui::ItemDetailScreen::unreadableSentence, dateUnread},
        {"a list of items",
         [this] {
             models::HomeSection section;
             section.id = QStringLiteral("s1");
             // The section is of the ammunition kind, so the list reads the spoiled lot.
             section.kindId = models::ammoKind().id();
             return open<ui::ItemListScreen>(*state, models::ammoKind(), section);
         },
         ui::recordsUnreadableSentence, countUnread},
        {"the notifications",
         [this] {
             // Made directly as a child of the navigator, not opened as a page of it, so it needs
             // its size and show() here, and the loop deletes it instead of popping it.
             auto* screen = new ui::NotificationsScreen(*state, &navigator);
             screen->resize(navigator.size());
             screen->show();
             return screen;
         },
         ui::recordsUnreadableSentence, countUnread},
        {"the item picker",
         [this] {
             return open<ui::ItemPickerScreen>(QStringLiteral("Choose items"),
                                                 std::vector<const models::ItemKind*>{&models::firearmKind()},
                                                 [](int) { return QStringLiteral("Done"); });
         },
         ui::recordsUnreadableSentence, dateUnread},
        {"a trust's items",
         [this] { return open<ui::TrustEditScreen>(*state, std::optional(trust), false); },
         ui::recordsUnreadableSentence, dateUnread},
        {"the lots to log rounds from",
         [this] {
             // The item is read before the page opens and must be there, as the result is
             // dereferenced. With the spoiled firearm the read would fail here, before the page
             // reached the lots.
             const data::Record item = *await(models::firearmKind().repo(*state->db()).getOne(readable));
             return open<ui::RoundLogEntryScreen>(*state, models::firearmKind(), item);
         },
         ui::recordsUnreadableSentence, countUnread},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.page);
        // Three cases expect the date's cause and three the count's, so finding the text in the
        // log would not be enough: an earlier case may have written it.
        const qsizetype recordedBefore = diagnosticLogText().count(c.cause);
        QWidget* page = c.open();
        EXPECT_NE(awaitSentence(page, c.sentence), nullptr) << "the sentence is shown";
        EXPECT_FALSE(spins(page)) << "no progress indicator stays";
        EXPECT_GT(diagnosticLogText().count(c.cause), recordedBefore) << "the cause is recorded";
        // A page on the navigator is taken off through it; any other page belongs to this loop.
        if (navigator.currentPage() == page)
            navigator.pop();
        else
            delete page;
        // Lets events left by the closed page run before the next case counts the log.
        QCoreApplication::processEvents();
    }
}

// A trust whose record cannot be read opens as its sentence, not as an empty form whose save
// would write over the stored trust.
TEST_F(ReadFailureTest, aTrustThatCannotBeReadOffersNoFormToSave)
{
    // A second trust is spoiled here, so the one from SetUp stays readable.
    const QString unreadable = await(state->trusts().save({{"name", "Second trust"}, {"notes", "Kept"}}));
    await(state->db()->run([unreadable](data::Connection& connection) {
        data::Statement trusts = connection.prepare("UPDATE trusts SET created_at = x'0102' WHERE id = ?");
        trusts.bind(1, unreadable).run();
    }));
    const QString cause = QStringLiteral("GunTrust.createdAt holds a date that cannot be read.");
    const qsizetype recordedBefore = diagnosticLogText().count(cause);
    auto* page = open<ui::TrustEditScreen>(*state, std::optional(unreadable), false);
    EXPECT_NE(awaitSentence(page, ui::TrustEditScreen::unreadableSentence), nullptr);
    EXPECT_FALSE(spins(page));
    EXPECT_GT(diagnosticLogText().count(cause), recordedBefore);
    EXPECT_FALSE(page->isLoaded());
    // The button is still on the page, so it is checked to be disabled rather than absent; the
    // name field likewise exists but is hidden.
    auto* save = page->findChild<QPushButton*>(QStringLiteral("save-trust"));
    ASSERT_NE(save, nullptr);
    EXPECT_FALSE(save->isEnabled());
    EXPECT_FALSE(page->findChild<QLineEdit*>(QStringLiteral("trust-name"))->isVisible());
}
