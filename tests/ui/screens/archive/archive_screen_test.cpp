#include "app/ui/screens/archive/archive_screen.h"

#include "app/models/item_kind.h"
#include "app/ui/format.h"
#include "app/ui/screens/items/item_detail_screen.h"
#include "app/ui/widgets/list_tile.h"
#include "ui/screens/secondary_screen_fixture.h"

#include <QLabel>
#include <QPushButton>

#include <functional>

using ui::ArchiveScreen;
using ui::ListTile;

namespace {

class ArchiveScreenTest : public SecondaryScreenFixture {
protected:
    QString saveItem(const models::TableItemKind& kind, data::Record record)
    {
        return await(kind.repo(*state->db()).save(std::move(record)));
    }
    void archive(const models::TableItemKind& kind, const QString& id, std::optional<QString> reason)
    {
        await(state->actions().archive(kind, {id}, std::move(reason)));
    }
    data::Record stored(const models::TableItemKind& kind, const QString& id)
    {
        return *await(kind.repo(*state->db()).getOne(id));
    }
    ListTile* tile(QWidget* screen, const QString& id)
    {
        ListTile* found = nullptr;
        (void)QTest::qWaitFor([&] { return (found = screen->findChild<ListTile*>(QStringLiteral("archived-") + id)) != nullptr; }, 5000);
        return found;
    }
    bool gone(QWidget* screen, const QString& id)
    {
        return QTest::qWaitFor([&] {
            auto* found = screen->findChild<ListTile*>(QStringLiteral("archived-") + id);
            return !found || !found->isVisibleTo(screen);
        }, 5000);
    }
};

TEST_F(ArchiveScreenTest, withNothingArchivedOnlyTheNoteAndTheEmptyTextShow)
{
    saveItem(models::firearmKind(), {{"make", "Colt"}, {"model", "Python"}});
    auto* screen = open<ArchiveScreen>(*state);
    auto* empty = screen->findChild<QLabel*>(QStringLiteral("archive-empty"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return empty->isVisibleTo(screen); }, 5000));
    EXPECT_TRUE(screen->findChildren<ListTile*>().isEmpty());
}

TEST_F(ArchiveScreenTest, rowsShowTheReasonDateAndBuyerAndAWarningForLostOrStolen)
{
    const QString stolen = saveItem(models::firearmKind(), {{"make", "Colt"}, {"model", "Python"}, {"disposedToName", " Police report 12 "}});
    const QString plain = saveItem(models::bowKind(), {{"make", "Hoyt"}, {"model", "Carbon"}});
    archive(models::firearmKind(), stolen, QStringLiteral("Stolen"));
    archive(models::bowKind(), plain, std::nullopt);
    auto* screen = open<ArchiveScreen>(*state);
    const struct {
        QString id;
        const models::TableItemKind* kind;
        QString warning;
    } cases[] = {{stolen, &models::firearmKind(), QStringLiteral("Stolen")}, {plain, &models::bowKind(), QString()}};
    for (const auto& c : cases) {
        ListTile* row = tile(screen, c.id);
        ASSERT_NE(row, nullptr);
        const data::Record record = stored(*c.kind, c.id);
        EXPECT_EQ(row->subtitle(), ArchiveScreen::detailLine(record));
        QStringList labels;
        for (auto* label : row->findChildren<QLabel*>())
            if (label->isVisibleTo(row) && label->property("role").toString() == QLatin1String("error"))
                labels << label->text();
        EXPECT_EQ(labels, c.warning.isEmpty() ? QStringList() : QStringList{c.warning});
    }
    const QString date = formatDate(*ui::dateFromJson(stored(models::firearmKind(), stolen).value(QStringLiteral("disposedDate"))));
    EXPECT_EQ(tile(screen, stolen)->subtitle(), QStringLiteral("Stolen • ") + date + QStringLiteral(" • to Police report 12"));
    EXPECT_TRUE(tile(screen, plain)->subtitle().startsWith(QStringLiteral("Archived • ")));
}

TEST_F(ArchiveScreenTest, restoreThenUndoKeepsTheArchiveDateAndTheBarLastsTenSeconds)
{
    const QString id = saveItem(models::firearmKind(), {{"make", "Colt"}, {"model", "Python"}});
    archive(models::firearmKind(), id, QStringLiteral("Sold"));
    const data::Record before = stored(models::firearmKind(), id);
    scheduler->advance(std::chrono::hours(24)); // a later restore must not move the archive date
    auto* screen = open<ArchiveScreen>(*state);
    ASSERT_NE(tile(screen, id), nullptr);
    screen->findChild<QPushButton*>(QStringLiteral("restore-") + id)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->undoPending(); }, 5000));
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("archive-undo-text"))->text(),
              QStringLiteral("Colt Python is back in your collection"));
    EXPECT_TRUE(gone(screen, id));
    EXPECT_FALSE(stored(models::firearmKind(), id).value(QStringLiteral("archived")).boolean().value_or(true));
    EXPECT_EQ(stored(models::firearmKind(), id).value(QStringLiteral("dispositionReason")).toString(), QStringLiteral("Sold"));
    screen->findChild<QPushButton*>(QStringLiteral("archive-undo"))->click();
    EXPECT_FALSE(screen->undoPending());
    ASSERT_NE(tile(screen, id), nullptr);
    const data::Record after = stored(models::firearmKind(), id);
    EXPECT_TRUE(after.value(QStringLiteral("archived")).boolean().value_or(false));
    EXPECT_EQ(after.value(QStringLiteral("archivedAt")), before.value(QStringLiteral("archivedAt")));

    // Without undo the bar goes after ten seconds and the restore stands.
    screen->findChild<QPushButton*>(QStringLiteral("restore-") + id)->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen->undoPending(); }, 5000));
    scheduler->advance(std::chrono::milliseconds(9999));
    EXPECT_TRUE(screen->undoPending());
    scheduler->advance(std::chrono::milliseconds(1));
    EXPECT_FALSE(screen->undoPending());
    EXPECT_TRUE(gone(screen, id));
}

TEST_F(ArchiveScreenTest, aFailedRestoreSaysSoAndTheItemStaysArchived)
{
    const QString id = saveItem(models::firearmKind(), {{"make", "Colt"}, {"model", "Python"}});
    archive(models::firearmKind(), id, std::nullopt);
    auto* screen = open<ArchiveScreen>(*state);
    ASSERT_NE(tile(screen, id), nullptr);
    await(state->db()->run([](data::Connection& connection) {
        connection.prepare(QStringLiteral("CREATE TRIGGER refuse BEFORE UPDATE ON firearms BEGIN SELECT RAISE(ABORT, 'refused'); END"))
            .step();
    }));
    screen->findChild<QPushButton*>(QStringLiteral("restore-") + id)->click();
    EXPECT_EQ(awaitSnack(), QStringLiteral("Could not finish this action."));
    EXPECT_FALSE(screen->undoPending());
    EXPECT_TRUE(stored(models::firearmKind(), id).value(QStringLiteral("archived")).boolean().value_or(false));
    EXPECT_NE(tile(screen, id), nullptr);
}

TEST_F(ArchiveScreenTest, aRowOpensTheArchivedItemsPageFromTheMouseAndTheKeyboard)
{
    const QString bow = saveItem(models::bowKind(), {{"make", "Hoyt"}, {"model", "Carbon"}});
    archive(models::bowKind(), bow, QStringLiteral("Sold"));
    auto* screen = open<ArchiveScreen>(*state);
    ListTile* row = tile(screen, bow);
    ASSERT_NE(row, nullptr);
    const std::function<void()> taps[] = {[&] { QTest::mouseClick(row, Qt::LeftButton); }, [&] {
        row->setFocus();
        QTest::keyClick(row, Qt::Key_Return);
    }};
    for (const auto& tap : taps) {
        tap();
        ui::ItemDetailScreen* item = nullptr;
        ASSERT_TRUE(QTest::qWaitFor([&] { return (item = qobject_cast<ui::ItemDetailScreen*>(navigator.currentPage())); }, 5000));
        EXPECT_EQ(item->kind().id(), models::bowKind().id());
        EXPECT_EQ(item->itemId(), bow);
        ASSERT_TRUE(QTest::qWaitFor([&] { return item->isLoaded(); }, 5000));
        EXPECT_TRUE(item->findChild<QWidget*>(QStringLiteral("archive-banner"))) << "the page shows the item as archived";
        navigator.pop();
        ASSERT_EQ(navigator.currentPage(), screen);
        row = tile(screen, bow);
    }
    EXPECT_TRUE(stored(models::bowKind(), bow).value(QStringLiteral("archived")).boolean().value_or(false))
        << "opening the page changes nothing";
}

} // namespace
