#include "app/ui/screens/backup/restore_choice_screen.h"

#include "app/data/table_writes.h"
#include "app/services/backup/backup_snapshot.h"
#include "app/util/value_format.h"
#include "support/applied_theme.h"
#include "support/collection_fixture.h"
#include "support/full_row.h"
#include "support/many_firearms.h"
#include "ui/screens/backup/backup_screen_fixture.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTimeZone>

using ui::RestoreChoiceScreen;
using namespace services;

namespace {

class RestoreChoiceScreenTest : public BackupScreenFixture {
protected:
    void exec(const QString& sql)
    {
        runOn(*state.db(), [sql](data::Connection& connection) { connection.exec(sql); });
    }
    void addTrust(const QString& id)
    {
        const data::Row row = fullRow(state.db()->trusts(), id);
        runOn(*state.db(), [row](data::Connection& connection) { data::insertRow(connection, row); });
    }
    TableMap liveTables() { return await(takeSnapshot(state.db(), state.photosDir())).tables; }
    static void setCell(TableMap& tables, const QString& table, const QString& id, const QString& column, SqlValue value)
    {
        TableRows& rows = tables[table];
        const std::size_t key = std::size_t(rows.columns.indexOf(QStringLiteral("id")));
        for (std::vector<SqlValue>& row : rows.rows) {
            if (std::get<QString>(row[key]) == id)
                row[std::size_t(rows.columns.indexOf(column))] = std::move(value);
        }
    }
    // Pushes the page for a backup of these tables and waits until it has compared them.
    RestoreChoiceScreen* openWith(TableMap tables)
    {
        OpenedBackup opened{QDateTime(QDate(2026, 3, 1), QTime(8, 0), QTimeZone::utc()), std::move(tables),
                            staging.path()};
        auto* screen = new RestoreChoiceScreen(opened);
        result = navigator.push(screen);
        EXPECT_TRUE(QTest::qWaitFor([&] { return screen->plan() || screen->errorText(); }, 20000));
        QApplication::processEvents();
        return screen;
    }
    QString counts() { return navigator.findChild<QLabel*>(QStringLiteral("merge-counts"))->text(); }
    QPushButton* button(const QString& name) { return navigator.findChild<QPushButton*>(name); }
    bool closedWithTrue()
    {
        return QTest::qWaitFor([&] { return result.isFinished(); }, 30000) && result.result().toBool();
    }

    // Whether the widget paints some pixel in the colour.
    static bool paints(QWidget* widget, const QColor& color)
    {
        const QImage picture = widget->grab().toImage();
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (picture.pixelColor(x, y).rgb() == color.rgb())
                    return true;
        return false;
    }

    QTemporaryDir staging;
    QFuture<QVariant> result;
};

} // namespace

TEST_F(RestoreChoiceScreenTest, aBackupEqualToTheCollectionMergesAtOnceAndAddsNothing)
{
    addTrust(QStringLiteral("t-1"));
    const TableMap before = liveTables();
    auto* screen = openWith(before);
    ASSERT_TRUE(screen->plan());
    EXPECT_EQ(counts(), "Only on this device: 0. These stay if you merge.\n"
                        "Only in the backup: 0. These are added if you merge.\n"
                        "Already the same: " + QString::number(screen->plan()->sameCount) +
                            ". These are not listed again and are not duplicated.\nNeed a choice: 0.");
    EXPECT_EQ(navigator.findChild<QWidget*>(QStringLiteral("list-only-here")), nullptr);
    click(QStringLiteral("save-merge"));
    EXPECT_TRUE(closedWithTrue());
    EXPECT_EQ(awaitMessage(), QStringLiteral("Merge saved"));
    EXPECT_EQ(liveTables(), before);
}

TEST_F(RestoreChoiceScreenTest, saveMergeWaitsForEveryChoiceAndChooseAllCoversOneKind)
{
    for (const char* id : {"t-details", "t-gone-1", "t-gone-2"})
        addTrust(QString::fromLatin1(id));
    TableMap backup = liveTables();
    setCell(backup, "trusts", "t-details", "name", QString("Name in the backup"));
    exec(QStringLiteral("UPDATE trusts SET deleted = 1 WHERE id IN ('t-gone-1', 't-gone-2')"));
    setCell(backup, "trusts", "t-gone-1", "deleted", qint64(0));
    setCell(backup, "trusts", "t-gone-2", "deleted", qint64(0));
    auto* screen = openWith(backup);
    ASSERT_TRUE(screen->plan());
    ASSERT_EQ(screen->plan()->conflicts.size(), 3u);
    EXPECT_FALSE(button(QStringLiteral("save-merge"))->isEnabled());
    EXPECT_EQ(button(QStringLiteral("keep-all-details")), nullptr) << "details are chosen one by one";

    click(QStringLiteral("keep-all-deleted-here"));
    QStringList kept;
    for (const BackupConflict& conflict : screen->plan()->conflicts) {
        if (screen->choices().value(mergeChoiceKey(conflict), MergeChoice::incoming) == MergeChoice::local)
            kept.append(conflict.id);
        if (conflict.difference == MergeDifference::deletedHere) {
            EXPECT_TRUE(conflict.label.endsWith(" — deleted on this device, still in the backup"));
            const auto* card = navigator.findChild<QWidget*>(
                QStringLiteral("conflict-%1").arg(&conflict - screen->plan()->conflicts.data()));
            ASSERT_NE(card, nullptr);
            QStringList lines;
            for (const QLabel* line : card->findChildren<QLabel*>(QStringLiteral("difference")))
                lines.append(line->text());
            EXPECT_EQ(lines, QStringList({"Deleted\nThis device: 1\nBackup: 0"}));
        }
    }
    EXPECT_EQ(kept, QStringList({"t-gone-1", "t-gone-2"}));
    EXPECT_FALSE(button(QStringLiteral("save-merge"))->isEnabled());

    for (std::size_t i = 0; i < screen->plan()->conflicts.size(); ++i) {
        if (screen->plan()->conflicts[i].difference == MergeDifference::details)
            click(QStringLiteral("use-backup-%1").arg(i));
    }
    ASSERT_TRUE(button(QStringLiteral("save-merge"))->isEnabled());
    click(QStringLiteral("save-merge"));
    EXPECT_TRUE(closedWithTrue());
    const QStringList names = runOn(*state.db(), [](data::Connection& connection) {
        QStringList values;
        data::Statement select = connection.prepare("SELECT id || ':' || name || ':' || deleted FROM trusts ORDER BY id");
        while (select.step())
            values.append(select.text(0));
        return values;
    });
    ASSERT_EQ(names.size(), 3);
    EXPECT_EQ(names[0], "t-details:Name in the backup:1");
    EXPECT_TRUE(names[1].endsWith(":1") && names[2].endsWith(":1")) << "kept deleted on this device";
}

TEST_F(RestoreChoiceScreenTest, aMergeSavedWithAPictureThatCouldNotBePlacedSaysSoAndCloses)
{
    const data::Row photo = fullRow(state.db()->photos(), QStringLiteral("ph-new"));
    runOn(*state.db(), [photo](data::Connection& connection) { data::insertRow(connection, photo); });
    exec(QStringLiteral("UPDATE photos SET file_name = 'blocked.jpg', deleted = 0"));
    const TableMap backup = liveTables();
    exec(QStringLiteral("DELETE FROM photos"));
    QFile file(staging.filePath(QStringLiteral("blocked.jpg")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("picture bytes");
    file.close();
    ASSERT_TRUE(QDir().mkpath(QDir(state.photosDir()).filePath(QStringLiteral("blocked.jpg"))));
    openWith(backup);
    click(QStringLiteral("save-merge"));
    EXPECT_TRUE(closedWithTrue());
    EXPECT_EQ(awaitMessage(), QStringLiteral("The merge was saved, but \u201Cblocked.jpg\u201D could not be put in place: "
                                             "a folder of that name is in its place."));
    EXPECT_EQ(liveTables()["photos"].rows.size(), 1u) << "the rows of the merge are kept";
}

// A settings row has no deleted column: it is summarised by its details, never as deleted.
TEST_F(RestoreChoiceScreenTest, theListOfBackupOnlyRecordsSummarisesEachRow)
{
    addTrust(QStringLiteral("t-gone"));
    TableMap backup = liveTables();
    exec(QStringLiteral("DELETE FROM trusts"));
    setCell(backup, "trusts", "t-gone", "deleted", qint64(1));
    TableRows& settings = backup["app_settings"];
    std::vector<SqlValue> setting(settings.columns.size(), SqlValue{});
    setting[std::size_t(settings.columns.indexOf("key"))] = QString("only_in_backup");
    setting[std::size_t(settings.columns.indexOf("value"))] = QString("x");
    settings.rows.push_back(setting);
    openWith(backup);
    click(QStringLiteral("list-only-in-backup"));
    QStringList summaries;
    for (const QLabel* label : navigator.findChildren<QLabel*>()) {
        if (label->text().startsWith("Setting: ") || label->text().startsWith("Gun trust: "))
            summaries.append(label->text().section(u'\n', -1));
    }
    summaries.sort();
    EXPECT_EQ(summaries, QStringList({"Deleted", "No extra details"}));
}

TEST_F(RestoreChoiceScreenTest, aPlainNumberIdLeavesOnlyTheMessage)
{
    TableMap backup = liveTables();
    backup["trusts"].rows.push_back(std::vector<SqlValue>(backup["trusts"].columns.size(), SqlValue{}));
    backup["trusts"].rows.back()[std::size_t(backup["trusts"].columns.indexOf("id"))] = qint64(42);
    auto* screen = openWith(backup);
    ASSERT_TRUE(screen->errorText());
    EXPECT_EQ(*screen->errorText(), "A trusts record uses a plain number as its id. Merge only accepts the app's own "
                                    "ids, so nothing was changed.");
    EXPECT_FALSE(navigator.findChild<QWidget*>(QStringLiteral("restore-actions"))->isVisible());
}

TEST_F(RestoreChoiceScreenTest, repairPutsBackAMissingPictureWithoutChangingRecords)
{
    const data::Row photo = fullRow(state.db()->photos(), QStringLiteral("ph-1"));
    runOn(*state.db(), [photo](data::Connection& connection) { data::insertRow(connection, photo); });
    exec(QStringLiteral("UPDATE photos SET file_name = 'lost.jpg', deleted = 0"));
    QFile file(staging.filePath(QStringLiteral("lost.jpg")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("picture bytes");
    file.close();
    const TableMap before = liveTables();
    openWith(before);
    auto* repair = awaitShown<QPushButton>(QStringLiteral("repair-photos"));
    ASSERT_NE(repair, nullptr);
    repair->click();
    EXPECT_TRUE(closedWithTrue());
    EXPECT_EQ(awaitMessage(), QStringLiteral("Restored 1 missing picture without changing item records."));
    EXPECT_TRUE(QFileInfo(QDir(state.photosDir()).filePath(QStringLiteral("lost.jpg"))).size() > 0);
    EXPECT_EQ(liveTables(), before);
}

TEST_F(RestoreChoiceScreenTest, replaceAsksFirstThenWritesTheSafetyCopyBeforeReplacing)
{
    addTrust(QStringLiteral("t-here"));
    TableMap backup = liveTables();
    backup["trusts"].rows.clear();
    openWith(backup);
    click(QStringLiteral("replace-collection"));
    click(QStringLiteral("question-decline"));
    QTest::qWait(100);
    EXPECT_FALSE(result.isFinished());
    const AppliedTheme theme(ui::Brightness::light);
    click(QStringLiteral("replace-collection"));
    // A grave question: a warning icon in the error colour, and the confirming button in the
    // error colours.
    auto* warning = awaitShown<QLabel>(QStringLiteral("question-warning"));
    ASSERT_NE(warning, nullptr);
    const ui::ColorScheme& scheme = ui::currentTheme().scheme;
    EXPECT_TRUE(paints(warning, scheme.error));
    auto* confirm = awaitShown<QPushButton>(QStringLiteral("question-confirm"));
    ASSERT_NE(confirm, nullptr);
    const QImage button = confirm->grab().toImage();
    EXPECT_EQ(button.pixelColor(button.width() / 2, 3).rgb(), scheme.error.rgb());
    EXPECT_TRUE(paints(confirm, scheme.onError)) << "its label";
    click(QStringLiteral("question-confirm"));
    EXPECT_TRUE(closedWithTrue());
    EXPECT_EQ(awaitMessage(), QStringLiteral("Collection replaced. A safety copy is on this device."));
    EXPECT_TRUE(liveTables()["trusts"].rows.empty());
    EXPECT_TRUE(QFileInfo(QDir(*state.dataDir()).filePath(QStringLiteral("safety/safety-before-replace.oxbackup"))).size() > 0);
}

TEST_F(RestoreChoiceScreenTest, aReplaceRefusedAtTheTableStepSaysWhyAndLeavesThePicturesAlone)
{
    addTrust(QStringLiteral("t-here"));
    const data::Row photo = fullRow(state.db()->photos(), QStringLiteral("ph-1"));
    runOn(*state.db(), [photo](data::Connection& connection) { data::insertRow(connection, photo); });
    exec(QStringLiteral("UPDATE photos SET file_name = 'p.jpg', deleted = 0"));
    QDir().mkpath(state.photosDir());
    const QString picture = QDir(state.photosDir()).filePath(QStringLiteral("p.jpg"));
    for (const auto& [path, content] : {std::pair(picture, QByteArray("taken here")),
                                        std::pair(staging.filePath(QStringLiteral("p.jpg")), QByteArray("the backup's"))}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    const TableMap before = liveTables();
    TableMap backup = before;
    backup["trusts"].columns.append(QStringLiteral("from_a_newer_app"));
    for (std::vector<SqlValue>& row : backup["trusts"].rows)
        row.emplace_back(qint64(1));
    openWith(backup);
    click(QStringLiteral("replace-collection"));
    click(QStringLiteral("question-confirm"));
    EXPECT_EQ(awaitMessage(), QStringLiteral("This backup holds records this version of the app cannot take in. Your "
                                             "existing data was not changed."));
    EXPECT_FALSE(result.isFinished()) << "the page stays for another choice";
    EXPECT_TRUE(button(QStringLiteral("replace-collection"))->isEnabled());
    EXPECT_EQ(liveTables(), before);
    EXPECT_EQ(QDir(state.photosDir()).entryList(QDir::Files | QDir::Hidden), QStringList{"p.jpg"});
    QFile kept(picture);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "taken here");
}

// The plan's counts are grouped as every count is.
TEST_F(RestoreChoiceScreenTest, thePlansCountsAreGrouped)
{
    saveManyFirearms(state.db(), 1234);
    const TableMap backup = liveTables();
    auto* screen = openWith(backup);
    ASSERT_TRUE(screen->plan());
    ASSERT_GE(screen->plan()->sameCount, 1234);
    EXPECT_TRUE(counts().contains(QStringLiteral("Already the same: ") + formatInt(screen->plan()->sameCount) + u'.'))
        << counts().toStdString();
    navigator.pop();
    QApplication::processEvents();

    exec(QStringLiteral("DELETE FROM firearms"));
    openWith(backup);
    EXPECT_TRUE(counts().contains(QStringLiteral("Only in the backup: 1,234."))) << counts().toStdString();
    const auto* toggle = navigator.findChild<QToolButton*>(QStringLiteral("list-only-in-backup"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->text(), QStringLiteral("Only in the backup (1,234)"));
}
