/*
 * Walks the admin tab of the running home screen and compares it with a table written out by hand.
 * The first test clicks each tile in turn and looks at the page the navigator then shows; the
 * second reads the section headings from the widgets and the subtitles from the entry lists
 * themselves. Both start by selecting tab 2 on the fixture's home screen.
 */
#include "app/ui/screens/home/admin_screen.h"

#include "app/ui/screens/home/admin_entries.h"
#include "app/ui/widgets/list_tile.h"
#include "ui/screens/home/home_fixture.h"

#include <QLabel>
#include <QAbstractButton>

namespace {

class AdminScreenTest : public HomeFixture {};

TEST_F(AdminScreenTest, theTwelveEntriesShowInOrderAndOpenTheirScreens)
{
    struct Case {
        const char* title;
        const char* key;
        const char* opens; // the page's class, or none while its screen is not built
    };
    // The row order is part of the check, since tile i is compared with row i. Two rows share
    // ui::ItemPickerScreen, so for them the class name alone does not tell which entry was opened.
    const Case cases[] = {
        {"Collection Report", "admin-collection-report", "ui::CollectionReportScreen"},
        {"Archive Report", "admin-archive-report", "ui::ArchiveReportScreen"},
        {"NFA Report", "admin-nfa-report", "ui::NfaReportScreen"},
        {"Ammo Log", "admin-ammo-log", "ui::AmmoLogScreen"},
        {"Item Sheet", "admin-item-sheet", "ui::ItemPickerScreen"},
        {"Bill of Sale", "admin-bill-of-sale", "ui::ItemPickerScreen"},
        {"Archive", "admin-archive", "ui::ArchiveScreen"},
        {"A&D Ledger", "admin-a-and-d-ledger", "ui::AdLedgerScreen"},
        {"Estate", "admin-estate", "ui::EstateScreen"},
        {"CSV Import & Export", "admin-csv-import-and-export", "ui::CsvScreen"},
        {"Backup & Restore", "admin-backup-and-restore", "ui::BackupScreen"},
        {"Edit Item Drop Down Menus", "admin-edit-item-drop-down-menus", "ui::MenuEditorScreen"},
    };
    home->selectTab(2);
    auto* admin = find<ui::AdminScreen>(QStringLiteral("admin-screen"));
    ASSERT_NE(admin, nullptr);
    // Only direct children are taken, so a button nested inside a tile would not be counted as an
    // entry.
    QList<QAbstractButton*> tiles = admin->widget()->findChildren<QAbstractButton*>(Qt::FindDirectChildrenOnly);
    // This has to stop the test on a mismatch, because the loop uses the tile's index to read the
    // table.
    ASSERT_EQ(tiles.size(), int(std::size(cases)));
    for (int i = 0; i < tiles.size(); ++i) {
        const Case& c = cases[i];
        SCOPED_TRACE(c.title);
        QAbstractButton* tile = tiles[i];
        EXPECT_EQ(tile->objectName(), QString::fromUtf8(c.key));
        auto* listTile = qobject_cast<ui::ListTile*>(tile);
        ASSERT_NE(listTile, nullptr);
        EXPECT_EQ(listTile->title(), QString::fromUtf8(c.title));
        EXPECT_EQ(tile->isEnabled(), c.opens != nullptr);
        if (!c.opens)
            continue;
        tile->click();
        // Depth 2 is the home page plus the one just opened. The pop below brings it back to 1,
        // without which the next tile's wait would be met at once by the old page.
        ASSERT_TRUE(QTest::qWaitFor([&] { return navigator->depth() == 2; }, 5000));
        EXPECT_STREQ(navigator->currentPage()->metaObject()->className(), c.opens);
        navigator->pop();
        QApplication::processEvents();
    }
}

TEST_F(AdminScreenTest, theSectionsHaveTheirHeadingsAndEveryEntryASentence)
{
    home->selectTab(2);
    auto* admin = find<ui::AdminScreen>(QStringLiteral("admin-screen"));
    QStringList headings;
    const QStringList names{"Reports & documents", "Records", "Data"};
    // The search goes through all descendants and keeps only texts that are headings, so tile
    // labels drop out while a missing, repeated or misplaced heading still changes the list.
    for (QLabel* label : admin->widget()->findChildren<QLabel*>())
        if (names.contains(label->text()))
            headings << label->text();
    EXPECT_EQ(headings, (QStringList{"Reports & documents", "Records", "Data"}));
    const std::vector<ui::AdminEntry>* lists[] = {&ui::adminReportEntries(), &ui::adminRecordEntries(),
                                                  &ui::adminDataEntries()};
    // The sizes add up to 6 + 3 + 3 = 12, the number of tiles the first test expects.
    const size_t sizes[] = {6, 3, 3};
    for (int i = 0; i < 3; ++i) {
        ASSERT_EQ(lists[i]->size(), sizes[i]);
        for (const ui::AdminEntry& entry : *lists[i])
            EXPECT_TRUE(entry.subtitle.endsWith(QLatin1Char('.'))) << entry.title.toStdString();
    }
}

} // namespace
