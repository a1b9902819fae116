/*
 * Drives the page that decides what happens to an opened backup, through its real widgets, and
 * judges the outcome in the live database, the pictures folder and the closing message. A test
 * usually fills the collection, takes a TableMap with liveTables() as the backup, and then edits
 * the map or the live tables so that the two sides differ. openWith() pushes the page with that
 * map and waits for its comparison; clicks by object name then merge, choose, replace or repair.
 * The map is a copy of one moment, so whether a change comes before or after it decides which side
 * holds the change. A derived fixture adds firearms deleted after the backup, and one test checks
 * the list models without a page.
 */
#include "app/ui/screens/backup/restore_choice_screen.h"

#include "app/data/repository.h"
#include "app/data/table_writes.h"
#include "app/models/item_kind.h"
#include "app/services/backup/backup_snapshot.h"
#include "app/ui/screens/backup/conflict_cards.h"
#include "app/ui/screens/backup/side_rows_model.h"
#include "app/ui/widgets/rows_view.h"
#include "app/ui/widgets/tile_delegate.h"
#include "app/util/value_format.h"
#include "support/applied_theme.h"
#include "support/collection_fixture.h"
#include "support/full_row.h"
#include "support/many_firearms.h"
#include "support/painted_lines.h"
#include "support/ui_gap_watch.h"
#include "ui/screens/backup/backup_screen_fixture.h"

#include <QAbstractItemModelTester>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QProgressBar>
#include <QScrollArea>
#include <QScrollBar>
#include <QTemporaryDir>
#include <QToolButton>
#include <QTimeZone>

#include <algorithm>

using ui::RestoreChoiceScreen;
using namespace services;

namespace {

// Keeps what a test shares between opening the page and judging it: the folder that holds the
// backup's pictures and the future that finishes when the page closes. Building the backup as
// tables in memory lets a test shape a difference cell by cell, without writing a backup file.
class RestoreChoiceScreenTest : public BackupScreenFixture {
protected:
    // Changes the live database with raw SQL, past the repositories. That is how a test reaches
    // states such as a row removed outright instead of marked deleted. The text is captured by
    // value, so the job holds its own copy.
    void exec(const QString& sql)
    {
        runOn(*state.db(), [sql](data::Connection& connection) { connection.exec(sql); });
    }
    void addTrust(const QString& id)
    {
        const data::Row row = fullRow(state.db()->trusts(), id);
        runOn(*state.db(), [row](data::Connection& connection) { data::insertRow(connection, row); });
    }
    // Serves both as the backup handed to the page and as the yardstick afterwards: comparing two
    // of these maps shows a change in any row or cell the snapshot covers, not just in the table a
    // test is about.
    TableMap liveTables() { return await(takeSnapshot(state.db(), state.photosDir())).tables; }
    // Edits the map only; the live database keeps its value, and that is what makes a conflict.
    // The table needs an "id" column holding text and the named column, because the looked-up
    // positions are used directly as indexes. Ids must be unique: the value is moved into the
    // matching row, so a second match would get what the move left behind.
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
        // A fixed moment in UTC keeps the backup's date independent of the clock and time zone of
        // the machine running the test.
        OpenedBackup opened{QDateTime(QDate(2026, 3, 1), QTime(8, 0), QTimeZone::utc()), std::move(tables),
                            staging.path()};
        auto* screen = new RestoreChoiceScreen(opened);
        result = navigator.push(screen);
        // The comparison ends in either a plan or an error text, so both end the wait. A timeout
        // is recorded but does not stop the test, which is why callers assert the one they need
        // before dereferencing it.
        EXPECT_TRUE(QTest::qWaitFor([&] { return screen->plan() || screen->errorText(); }, 20000));
        // Handles the events still queued once the plan or error is there, before a test looks up
        // widgets by name.
        QApplication::processEvents();
        return screen;
    }
    QString counts() { return navigator.findChild<QLabel*>(QStringLiteral("merge-counts"))->text(); }
    // The card of the plan's conflict at that place, among the cards of every kind.
    QModelIndex cardOf(int conflict)
    {
        // Conflicts are spread over one view per kind of difference, so a conflict's place in the
        // plan is not its row in a view: a view holding conflicts 2 and 5 shows conflict 5 in row
        // 1. Each view's model is asked in turn, and an invalid index comes back when none has it.
        for (auto* view : navigator.findChildren<ui::RowsView*>()) {
            if (!view->objectName().startsWith(QLatin1String("conflicts-")))
                continue;
            // The cast is unchecked and relies on the name prefix tested above: a view named
            // "conflicts-..." must have a ConflictCardsModel.
            auto* model = static_cast<ui::ConflictCardsModel*>(view->model());
            if (const int row = model->rowOfConflict(conflict); row >= 0)
                return model->index(row);
        }
        return {};
    }
    QPushButton* button(const QString& name) { return navigator.findChild<QPushButton*>(name); }
    bool closedWithTrue()
    {
        // The result is read only after the future has finished, since QFuture::result() would
        // otherwise block the very thread that has to close the page. Leaving without an action
        // gives an invalid QVariant, which toBool() turns into false.
        return QTest::qWaitFor([&] { return result.isFinished(); }, 30000) && result.result().toBool();
    }

    // Whether the widget paints some pixel in the colour.
    static bool paints(QWidget* widget, const QColor& color)
    {
        // Compares exact colours, so a blended edge pixel does not count; at least one pixel must
        // carry the colour unmixed.
        const QImage picture = widget->grab().toImage();
        for (int y = 0; y < picture.height(); ++y)
            for (int x = 0; x < picture.width(); ++x)
                if (picture.pixelColor(x, y).rgb() == color.rgb())
                    return true;
        return false;
    }

    // Plays the folder with the backup's pictures: a test puts a file here under the file name its
    // photos row carries. It is removed together with the fixture.
    QTemporaryDir staging;
    // Finishes when the page pushed last has closed. Each openWith() replaces it, so it says
    // nothing about an earlier page.
    QFuture<QVariant> result;
};

} // namespace

TEST_F(RestoreChoiceScreenTest, aBackupEqualToTheCollectionMergesAtOnceAndAddsNothing)
{
    addTrust(QStringLiteral("t-1"));
    const TableMap before = liveTables();
    auto* screen = openWith(before);
    ASSERT_TRUE(screen->plan());
    // The number of equal records comes from the plan, so the test pins the wording and the three
    // zeros without depending on how many rows the snapshot holds.
    EXPECT_EQ(counts(), "Only on this device: 0. These stay if you merge.\n"
                        "Only in the backup: 0. These are added if you merge.\n"
                        "Already the same: " + QString::number(screen->plan()->sameCount) +
                            ". These are not listed again and are not duplicated.\nNeed a choice: 0.");
    // With nothing on one side, the button that opens that side's list is not made at all, rather
    // than shown disabled.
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
    // Only the map gets the new name, so this trust differs in a detail, while the other two will
    // differ in their deleted mark.
    setCell(backup, "trusts", "t-details", "name", QString("Name in the backup"));
    exec(QStringLiteral("UPDATE trusts SET deleted = 1 WHERE id IN ('t-gone-1', 't-gone-2')"));
    // Rows made by fullRow carry deleted = 1, as t-details shows at the end without the test
    // having set it. The backup's copies therefore have to be put to 0 explicitly, or both sides
    // would agree and there would be no conflict.
    setCell(backup, "trusts", "t-gone-1", "deleted", qint64(0));
    setCell(backup, "trusts", "t-gone-2", "deleted", qint64(0));
    auto* screen = openWith(backup);
    ASSERT_TRUE(screen->plan());
    ASSERT_EQ(screen->plan()->conflicts.size(), 3u);
    // One conflict without a choice is enough to hold the merge back; here all three are still
    // open.
    EXPECT_FALSE(button(QStringLiteral("save-merge"))->isEnabled());
    EXPECT_EQ(button(QStringLiteral("keep-all-details")), nullptr) << "details are chosen one by one";

    click(QStringLiteral("keep-all-deleted-here"));
    QStringList kept;
    for (const BackupConflict& conflict : screen->plan()->conflicts) {
        // The fallback is the backup's side, so a conflict without a choice is not counted as
        // kept. The list therefore holds just those the click really set to this device.
        if (screen->choices().value(mergeChoiceKey(conflict), MergeChoice::incoming) == MergeChoice::local)
            kept.append(conflict.id);
        if (conflict.difference == MergeDifference::deletedHere) {
            EXPECT_TRUE(conflict.label.endsWith(" — deleted on this device, still in the backup"));
            // The loop variable refers into the plan's own vector, so its distance from the first
            // element is the conflict's index. Iterating over copies would make this subtraction
            // meaningless.
            const QModelIndex card = cardOf(int(&conflict - screen->plan()->conflicts.data()));
            ASSERT_TRUE(card.isValid());
            EXPECT_EQ(card.data(ui::ConflictCardsModel::differencesRole).toStringList(),
                      QStringList({"Deleted\nThis device: 1\nBackup: 0"}));
        }
    }
    EXPECT_EQ(kept, QStringList({"t-gone-1", "t-gone-2"}));
    // Two of three choices are made; the one about details is still open, so the button must stay
    // disabled.
    EXPECT_FALSE(button(QStringLiteral("save-merge"))->isEnabled());

    // The buttons of a card are numbered by the conflict's index in the plan, not by its row
    // within the view, so the index is found by walking the plan.
    for (std::size_t i = 0; i < screen->plan()->conflicts.size(); ++i) {
        if (screen->plan()->conflicts[i].difference == MergeDifference::details)
            click(QStringLiteral("use-backup-%1").arg(i));
    }
    ASSERT_TRUE(button(QStringLiteral("save-merge"))->isEnabled());
    click(QStringLiteral("save-merge"));
    EXPECT_TRUE(closedWithTrue());
    const QStringList names = runOn(*state.db(), [](data::Connection& connection) {
        QStringList values;
        // Joins the three cells into one text per trust, such as "t-gone-1:name:1", so one string
        // shows both whose name won and whether the row is deleted. Ordering by id puts t-details
        // first.
        data::Statement select = connection.prepare("SELECT id || ':' || name || ':' || deleted FROM trusts ORDER BY id");
        while (select.step())
            values.append(select.text(0));
        return values;
    });
    ASSERT_EQ(names.size(), 3);
    // The name is the backup's, while the 1 is the deleted mark both sides already shared and the
    // merge had no reason to change.
    EXPECT_EQ(names[0], "t-details:Name in the backup:1");
    EXPECT_TRUE(names[1].endsWith(":1") && names[2].endsWith(":1")) << "kept deleted on this device";
}

TEST_F(RestoreChoiceScreenTest, aMergeSavedWithAPictureThatCouldNotBePlacedSaysSoAndCloses)
{
    const data::Row photo = fullRow(state.db()->photos(), QStringLiteral("ph-new"));
    runOn(*state.db(), [photo](data::Connection& connection) { data::insertRow(connection, photo); });
    exec(QStringLiteral("UPDATE photos SET file_name = 'blocked.jpg', deleted = 0"));
    // The backup is taken while the photo row exists and the row is then removed here. It is thus
    // only in the backup, and the merge adds it without asking for a choice.
    const TableMap backup = liveTables();
    exec(QStringLiteral("DELETE FROM photos"));
    QFile file(staging.filePath(QStringLiteral("blocked.jpg")));
    ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    file.write("picture bytes");
    file.close();
    // A folder under the picture's own name makes it impossible to put the file there, while the
    // database part of the merge can still succeed.
    ASSERT_TRUE(QDir().mkpath(QDir(state.photosDir()).filePath(QStringLiteral("blocked.jpg"))));
    openWith(backup);
    click(QStringLiteral("save-merge"));
    // The page counts the merge as done even though a picture failed: the rows are already saved,
    // so it closes with true and the message names the file.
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
    // The trust's row is gone from the live table by now, but the map was taken before that. The
    // mark set here is what the list should sum up as "Deleted".
    setCell(backup, "trusts", "t-gone", "deleted", qint64(1));
    TableRows& settings = backup["app_settings"];
    // Settings are identified by "key" and not "id", so setCell cannot be used. The row starts
    // with one default value per column to keep its width equal to the column list, and then two
    // cells are filled.
    std::vector<SqlValue> setting(settings.columns.size(), SqlValue{});
    setting[std::size_t(settings.columns.indexOf("key"))] = QString("only_in_backup");
    setting[std::size_t(settings.columns.indexOf("value"))] = QString("x");
    settings.rows.push_back(setting);
    openWith(backup);
    click(QStringLiteral("list-only-in-backup"));
    auto* list = awaitShown<QAbstractItemView>(QStringLiteral("list-only-in-backup-rows"));
    ASSERT_NE(list, nullptr);
    QStringList summaries;
    for (int row = 0; row < list->model()->rowCount(); ++row) {
        const QModelIndex index = list->model()->index(row, 0);
        const QString title = index.data().toString();
        // Looks only at the two records this test made, so other entries in the list cannot upset
        // the result.
        if (title.startsWith("Setting: ") || title.startsWith("Gun trust: "))
            summaries.append(index.data(ui::TileDelegate::subtitleRole).toString());
    }
    // Sorting removes any dependence on the order in which the list shows its records.
    summaries.sort();
    EXPECT_EQ(summaries, QStringList({"Deleted", "No extra details"}));
}

TEST_F(RestoreChoiceScreenTest, aPlainNumberIdLeavesOnlyTheMessage)
{
    TableMap backup = liveTables();
    // Adds a row as wide as the table, with default values except for an id that is an integer
    // instead of text. The page has to refuse the whole backup because of this one cell.
    backup["trusts"].rows.push_back(std::vector<SqlValue>(backup["trusts"].columns.size(), SqlValue{}));
    backup["trusts"].rows.back()[std::size_t(backup["trusts"].columns.indexOf("id"))] = qint64(42);
    auto* screen = openWith(backup);
    ASSERT_TRUE(screen->errorText());
    EXPECT_EQ(*screen->errorText(), "A trusts record uses a plain number as its id. Merge only accepts the app's own "
                                    "ids, so nothing was changed.");
    // The container of the action buttons still exists but is hidden, so the message is left
    // without any way to merge or replace.
    EXPECT_FALSE(navigator.findChild<QWidget*>(QStringLiteral("restore-actions"))->isVisible());
}

TEST_F(RestoreChoiceScreenTest, repairPutsBackAMissingPictureWithoutChangingRecords)
{
    const data::Row photo = fullRow(state.db()->photos(), QStringLiteral("ph-1"));
    runOn(*state.db(), [photo](data::Connection& connection) { data::insertRow(connection, photo); });
    // Both sides will hold this same row and the live pictures folder has no such file, so the
    // missing picture is the only thing to repair.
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
    // The repair may only add the file: the tables must match the snapshot taken before the page
    // was opened, cell for cell.
    EXPECT_EQ(liveTables(), before);
}

TEST_F(RestoreChoiceScreenTest, replaceAsksFirstThenWritesTheSafetyCopyBeforeReplacing)
{
    addTrust(QStringLiteral("t-here"));
    TableMap backup = liveTables();
    // With no trusts in the backup, a replace has to remove the one living here, which shows that
    // the old rows really go.
    backup["trusts"].rows.clear();
    openWith(backup);
    click(QStringLiteral("replace-collection"));
    click(QStringLiteral("question-decline"));
    // Gives a replace started in spite of the refusal time to show itself; the page must still be
    // open afterwards.
    QTest::qWait(100);
    EXPECT_FALSE(result.isFinished());
    // Fixes the theme before the question is opened a second time, so the colours painted there
    // and those read from the current scheme below are the same.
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
    // Samples the button's fill at half its width and three pixels from the top, above the label,
    // whose colour is looked for separately.
    EXPECT_EQ(button.pixelColor(button.width() / 2, 3).rgb(), scheme.error.rgb());
    EXPECT_TRUE(paints(confirm, scheme.onError)) << "its label";
    click(QStringLiteral("question-confirm"));
    EXPECT_TRUE(closedWithTrue());
    EXPECT_EQ(awaitMessage(), QStringLiteral("Collection replaced. A safety copy is on this device."));
    EXPECT_TRUE(liveTables()["trusts"].rows.empty());
    // The replace must leave a safety copy with some content in it, since by now the trust exists
    // nowhere else in the collection.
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
    // Puts a picture of the same name but different content on each side. Reading the file
    // afterwards then tells whether the replace exchanged it, which its name alone could not.
    for (const auto& [path, content] : {std::pair(picture, QByteArray("taken here")),
                                        std::pair(staging.filePath(QStringLiteral("p.jpg")), QByteArray("the backup's"))}) {
        QFile file(path);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(content);
    }
    const TableMap before = liveTables();
    TableMap backup = before;
    // The live table has no such column, so writing these rows cannot succeed. Each row also gets
    // one more cell, because a row must stay as wide as its column list.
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
    // Hidden files are listed too, so a leftover of a half-done exchange would show up beside
    // p.jpg.
    EXPECT_EQ(QDir(state.photosDir()).entryList(QDir::Files | QDir::Hidden), QStringList{"p.jpg"});
    QFile kept(picture);
    ASSERT_TRUE(kept.open(QIODevice::ReadOnly));
    EXPECT_EQ(kept.readAll(), "taken here");
}

namespace {

// Firearms saved as the user saves them, then deleted on this device after the backup was taken.
class RestoreChoiceCardsTest : public RestoreChoiceScreenTest {
protected:
    // Saves through the repository, unlike the raw rows of the other tests, and returns the new
    // id, by which a test later finds the card.
    QString addFirearm(const QString& make, const QString& model, const QString& serial)
    {
        const data::SyncRepository firearms = models::firearmKind().repo(*state.db());
        return await(firearms.save(data::Record{{QStringLiteral("make"), make},
                                                {QStringLiteral("model"), model},
                                                {QStringLiteral("serialNumber"), serial}}));
    }
    // The backup as the collection is now; then every firearm is deleted here.
    TableMap backupThenDeleteFirearms()
    {
        // The order matters: the map keeps deleted = 0 while the live rows go to 1, so each
        // firearm becomes a conflict of the kind "deleted on this device". Taking the snapshot
        // after the update would leave both sides equal.
        TableMap backup = liveTables();
        exec(QStringLiteral("UPDATE firearms SET deleted = 1"));
        return backup;
    }
    QModelIndex cardOfId(const RestoreChoiceScreen& screen, const QString& id)
    {
        // The index found here is the place in the plan, which cardOf turns into a row of the
        // right view. An id without a conflict gives an invalid index.
        const std::vector<BackupConflict>& conflicts = screen.plan()->conflicts;
        for (std::size_t at = 0; at < conflicts.size(); ++at) {
            if (conflicts[at].id == id)
                return cardOf(int(at));
        }
        return {};
    }
};

} // namespace

TEST_F(RestoreChoiceCardsTest, cardsWhoseTitlesRepeatCarryTheLineThatTellsThemApart)
{
    const QString pump = addFirearm("Mossberg", "500", "MB-1");
    const QString other = addFirearm("Mossberg", "590", "MB-2");
    const QString unnamed = addFirearm("Mossberg", "", "MB-3");
    const QString alone = addFirearm("Benelli", "M4", "BN-1");
    auto* screen = openWith(backupThenDeleteFirearms());
    ASSERT_TRUE(screen->plan());
    const QString deletedHere = QStringLiteral("Firearm: Mossberg — deleted on this device, still in the backup");
    struct Case {
        QString id;
        QString title;
        QString secondLine;
    };
    // Three cards share the Mossberg title, so they need a second line with the model and serial
    // number. The one without a model shows its serial alone, with no leading " • ". The Benelli
    // title is unique and its second line stays empty.
    const Case cases[] = {
        {pump, deletedHere, "500 • Serial number: MB-1"},
        {other, deletedHere, "590 • Serial number: MB-2"},
        {unnamed, deletedHere, "Serial number: MB-3"},
        {alone, "Firearm: Benelli — deleted on this device, still in the backup", ""},
    };
    for (const Case& c : cases) {
        const QModelIndex card = cardOfId(*screen, c.id);
        ASSERT_TRUE(card.isValid()) << c.secondLine.toStdString();
        EXPECT_EQ(card.data(Qt::DisplayRole).toString(), c.title) << "the title stays as the plan makes it";
        EXPECT_EQ(card.data(ui::ConflictCardsModel::secondLineRole).toString(), c.secondLine);
    }
    // Every card keeps room for its lines: those with a second line are taller by it.
    auto* view = navigator.findChild<ui::RowsView*>(QStringLiteral("conflicts-deleted-here"));
    ASSERT_NE(view, nullptr);
    EXPECT_GT(view->visualRect(cardOfId(*screen, pump)).height(), view->visualRect(cardOfId(*screen, alone)).height());
}

// The second line of a card paints the model and its " • " whole, then the line that tells the
// card apart, at every width the page takes.
TEST_F(RestoreChoiceCardsTest, theSecondLinePaintsTheModelWholeBeforeTheSerial)
{
    const QStringList models{"500", "10/22", "590", "M4", "1911", "870 Express", "Model 12", "SP101"};
    for (int at = 0; at < models.size(); ++at)
        addFirearm("Mossberg", models[at], QStringLiteral("MB-%1").arg(at));
    openWith(backupThenDeleteFirearms());
    auto* view = navigator.findChild<ui::RowsView*>(QStringLiteral("conflicts-deleted-here"));
    ASSERT_NE(view, nullptr);
    // Goes from wide to narrow with the same view, so the second round also covers cards laid out
    // again after a resize.
    for (const QSize window : {QSize(1280, 720), QSize(420, 720)}) {
        navigator.resize(window);
        QApplication::processEvents();
        // The painted pieces are joined without a separator, so a text is found even if it was
        // drawn in several pieces. All eight cards are sought in one painting, so the view has to
        // draw them without being scrolled.
        const QString painted = paintedLines(view->viewport()).join(QString());
        for (int at = 0; at < models.size(); ++at) {
            EXPECT_TRUE(painted.contains(models[at] + QStringLiteral(" • Serial number: MB-%1").arg(at)))
                << window.width() << " " << models[at].toStdString() << " in " << painted.toStdString();
        }
    }
}

// Every part of the page at once: the missing picture's card, records on one side only with their
// lists open, and a difference of each kind, with the buttons for all. In a window 420 wide
// nothing is wider than the window, so nothing is cut at its edge and nothing scrolls sideways.
TEST_F(RestoreChoiceCardsTest, everyPartOfThePageFitsANarrowWindow)
{
    const AppliedTheme theme(ui::Brightness::light);
    const data::Row photo = fullRow(state.db()->photos(), QStringLiteral("ph-1"));
    runOn(*state.db(), [photo](data::Connection& connection) { data::insertRow(connection, photo); });
    exec(QStringLiteral("UPDATE photos SET file_name = 'lost.jpg', deleted = 0"));
    QFile picture(staging.filePath(QStringLiteral("lost.jpg")));
    ASSERT_TRUE(picture.open(QIODevice::WriteOnly));
    picture.write("picture bytes");
    picture.close();
    const QString deletedHere = addFirearm("Mossberg", "500", "MB-1");
    const QString deletedThere = addFirearm("Ruger", "10/22", "RG-1");
    const QString edited = addFirearm("Benelli", "M4", "BN-1");
    const QString onlyThere = addFirearm("Sig Sauer", "P365", "SG-1");
    // The snapshot sits between the changes. The Ruger is deleted and the Benelli's notes are
    // edited in the map only; afterwards the Mossberg is marked deleted and the Sig Sauer removed
    // from the live table. The Colt is added last and so is only on this device.
    TableMap backup = liveTables();
    setCell(backup, QStringLiteral("firearms"), deletedThere, QStringLiteral("deleted"), qint64(1));
    setCell(backup, QStringLiteral("firearms"), edited, QStringLiteral("notes"), QStringLiteral("Cleaned after the match"));
    exec(QStringLiteral("UPDATE firearms SET deleted = 1 WHERE id = '%1'").arg(deletedHere));
    exec(QStringLiteral("DELETE FROM firearms WHERE id = '%1'").arg(onlyThere));
    addFirearm("Colt", "Python", "CP-1");
    auto* screen = openWith(backup);
    // One conflict each for the Mossberg, the Ruger and the Benelli. The Sig Sauer and the Colt
    // exist on one side only and need no choice, so they belong to the lists instead.
    ASSERT_EQ(screen->plan()->conflicts.size(), 3u);
    ASSERT_NE(awaitShown<QPushButton>(QStringLiteral("repair-photos")), nullptr);
    for (const char* list : {"list-only-here", "list-only-in-backup"})
        click(QString::fromLatin1(list));
    auto* scroll = screen->findChild<QScrollArea*>();
    ASSERT_NE(scroll, nullptr);
    for (const QSize window : {QSize(1280, 720), QSize(420, 720)}) {
        navigator.resize(window);
        QApplication::processEvents();
        // A maximum of 0 means there is nothing to scroll to sideways. The next check compares the
        // widths themselves.
        EXPECT_EQ(scroll->horizontalScrollBar()->maximum(), 0) << window.width();
        EXPECT_LE(scroll->widget()->width(), scroll->viewport()->width()) << window.width();
    }
}

// A backup holding thousands of firearms deleted here since: the page shows them, takes one
// choice for all and saves the merge while the window keeps answering. Cards made as widgets,
// or the choices and the merge's preparing on the window's thread, hold it up for seconds.
TEST_F(RestoreChoiceCardsTest, thousandsOfChoicesKeepTheWindowAnswering)
{
    // The number of firearms depends on the build, so the expectations below use this count and
    // not 4000.
    const int count = inputSizedForThisBuild(4000);
    saveManyFirearms(state.db(), count);
    const TableMap backup = backupThenDeleteFirearms();
    // Starts after the database is filled and the backup taken, so that only the page's own work
    // is measured.
    UiGapWatch watch;
    auto* screen = openWith(backup);
    ASSERT_TRUE(screen->plan());
    ASSERT_EQ(screen->plan()->conflicts.size(), std::size_t(count));
    EXPECT_FALSE(button(QStringLiteral("save-merge"))->isEnabled());
    click(QStringLiteral("use-all-deleted-here"));
    EXPECT_TRUE(button(QStringLiteral("save-merge"))->isEnabled());
    EXPECT_LT(watch.longestOwnMs(), kBlockedEventLoopMs) << "shown and chosen";
    click(QStringLiteral("save-merge"));
    EXPECT_TRUE(closedWithTrue());
    EXPECT_LT(watch.longestOwnMs(), kBlockedEventLoopMs) << "saved";
    const qint64 deleted = runOn(*state.db(), [](data::Connection& connection) {
        data::Statement count = connection.prepare(QStringLiteral("SELECT count(*) FROM firearms WHERE deleted = 1"));
        count.step();
        return count.int64(0);
    });
    // The backup's side holds deleted = 0 and was chosen for all conflicts at once, so a single
    // row left at 1 would mean a lost choice.
    EXPECT_EQ(deleted, 0) << "every firearm taken from the backup";
}

TEST_F(RestoreChoiceCardsTest, aMergeShowsHowFarItHasCome)
{
    for (const char* serial : {"A-1", "A-2", "A-3"})
        addFirearm("Acme", "One", QString::fromLatin1(serial));
    auto* screen = openWith(backupThenDeleteFirearms());
    ASSERT_EQ(screen->plan()->conflicts.size(), 3u);
    click(QStringLiteral("use-all-deleted-here"));
    auto* bar = navigator.findChild<QProgressBar*>(QStringLiteral("restore-progress"));
    auto* line = navigator.findChild<QLabel*>(QStringLiteral("restore-progress-text"));
    ASSERT_NE(bar, nullptr);
    EXPECT_FALSE(bar->isVisible());
    std::vector<int> shown;
    // Connected before the save is clicked, so early values are not missed. A maximum of 0 is Qt's
    // busy display without a known end; it is skipped, which also avoids dividing by zero. With a
    // maximum of 3, the values 1, 2 and 3 are noted as 33, 66 and 100.
    QObject::connect(bar, &QProgressBar::valueChanged, bar, [&shown, bar](int value) {
        if (bar->maximum() > 0)
            shown.push_back(value * 100 / bar->maximum());
    });
    click(QStringLiteral("save-merge"));
    EXPECT_TRUE(bar->isVisible());
    EXPECT_EQ(line->text(), QStringLiteral("Saving the merge…"));
    EXPECT_TRUE(closedWithTrue());
    ASSERT_FALSE(shown.empty());
    EXPECT_EQ(shown.back(), 100) << "every row counted";
    // Equal neighbours are allowed, since integer division can give the same percentage twice, but
    // the progress must not run backwards.
    EXPECT_TRUE(std::is_sorted(shown.begin(), shown.end()));
}

TEST_F(RestoreChoiceCardsTest, escapeWhileTheSafetyCopyIsWrittenStopsTheReplaceAndKeepsThePage)
{
    addFirearm("Acme", "Kept", "K-1");
    TableMap backup = liveTables();
    // A replace that went through would remove the firearm saved above, so the comparison with
    // "before" would notice it.
    backup["firearms"].rows.clear();
    auto* screen = openWith(backup);
    const TableMap before = liveTables();
    click(QStringLiteral("replace-collection"));
    click(QStringLiteral("question-confirm"));
    // Waiting for the cancel button makes sure that Escape arrives while the safety copy is being
    // written and not before the work has begun.
    ASSERT_NE(awaitShown<QPushButton>(QStringLiteral("replace-cancel")), nullptr);
    EXPECT_EQ(navigator.findChild<QLabel*>(QStringLiteral("restore-progress-text"))->text(),
              QStringLiteral("Saving a safety copy…"));
    // Sends the key to the widget that has the focus, as a real key press would go, and to the
    // navigator when nothing has it.
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &navigator, Qt::Key_Escape);
    // Stopping is not immediate, so the test waits until the page is idle before it looks at the
    // buttons and the tables.
    EXPECT_TRUE(QTest::qWaitFor([&] { return !screen->isBusy(); }, 30000));
    EXPECT_FALSE(result.isFinished()) << "the page stays for another choice";
    EXPECT_FALSE(navigator.findChild<QPushButton*>(QStringLiteral("replace-cancel"))->isVisible());
    EXPECT_TRUE(button(QStringLiteral("replace-collection"))->isEnabled());
    EXPECT_EQ(liveTables(), before);
    // A cancelled copy must not remain under the final name, where it could pass for a complete
    // one.
    EXPECT_FALSE(QFileInfo::exists(QDir(*state.dataDir()).filePath(QStringLiteral("safety/safety-before-replace.oxbackup"))));
}

TEST_F(RestoreChoiceCardsTest, escapeWhileTheMergeIsSavedLeavesThePageToFinish)
{
    addFirearm("Acme", "One", "A-1");
    openWith(backupThenDeleteFirearms());
    click(QStringLiteral("use-all-deleted-here"));
    click(QStringLiteral("save-merge"));
    QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : &navigator, Qt::Key_Escape);
    // Backing out by Escape would finish the future with an invalid value, which reads as false;
    // true can therefore only come from the finished merge.
    EXPECT_TRUE(closedWithTrue()) << "closed by the merge, not by Escape";
    EXPECT_EQ(awaitMessage(), QStringLiteral("Merge saved"));
}

TEST_F(RestoreChoiceCardsTest, theKeyboardStartsOnTheCardsChoosesAndSaves)
{
    addFirearm("Acme", "One", "A-1");
    auto* screen = openWith(backupThenDeleteFirearms());
    auto* cards = navigator.findChild<ui::RowsView*>(QStringLiteral("conflicts-deleted-here"));
    ASSERT_NE(cards, nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == cards; }, 5000)) << "focus starts on the cards";
    EXPECT_EQ(cards->currentIndex().row(), 0);
    // Enter on a card goes to its choice; the arrow picks the other side.
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigator.findChild<QWidget*>(QStringLiteral("keep-local-0")); }, 5000));
    // Return moves the focus from the list to the choice inside the current card. That widget was
    // waited for above, because the focus can only go to it once it exists.
    QTest::keyClick(cards, Qt::Key_Return);
    QWidget* keep = navigator.findChild<QWidget*>(QStringLiteral("keep-local-0"));
    ASSERT_EQ(QApplication::focusWidget(), keep);
    QTest::keyClick(keep, Qt::Key_Space);
    // With a single conflict in the plan, this one choice is also what enables "Save merge", so
    // the button can take the focus below.
    EXPECT_EQ(screen->choices().value(mergeChoiceKey(screen->plan()->conflicts[0])), MergeChoice::local);
    // On to "Save merge", and Enter saves.
    QPushButton* save = button(QStringLiteral("save-merge"));
    // The limit of eight steps lets a broken tab order fail at the assertion below instead of
    // going round for ever.
    for (int tab = 0; tab < 8 && QApplication::focusWidget() != save; ++tab)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), save);
    QTest::keyClick(save, Qt::Key_Return);
    EXPECT_TRUE(closedWithTrue());
}

TEST_F(RestoreChoiceCardsTest, withoutDifferencesTheKeyboardStartsOnSaveMergeAndEscapeBacksOut)
{
    addFirearm("Acme", "One", "A-1");
    // Backup and collection are the same here, so there are no cards to focus and the save button
    // is the first useful place.
    openWith(liveTables());
    QPushButton* save = button(QStringLiteral("save-merge"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == save; }, 5000));
    QTest::keyClick(save, Qt::Key_Escape);
    EXPECT_TRUE(QTest::qWaitFor([&] { return result.isFinished(); }, 5000));
    // An invalid value, as opposed to true, is how whoever opened the page can tell that nothing
    // was done.
    EXPECT_FALSE(result.result().isValid()) << "left without an action";
}

// The page's models under the model tester: cards found by their conflict, rows as held.
TEST(RestoreChoiceModels, showTheRowsTheyAreGivenAndFindACardByItsConflict)
{
    // The conflict numbers 2 and 5 differ from the rows 0 and 1 on purpose, so a model that
    // confused the two would fail the lookups below.
    std::vector<ui::ConflictCard> cards{
        {2, "Firearm: Acme", "One", {"Serial number: A-1", true}, {{"Deleted", "1", "0"}}},
        {5, "Firearm: Acme", "", {}, {{"Notes", "", "kept"}}},
    };
    ui::ConflictCardsModel model;
    // Attached before the cards are shown, so the tester also watches the signals of that change;
    // in fatal mode a broken model rule ends the run at once.
    QAbstractItemModelTester tester(&model, QAbstractItemModelTester::FailureReportingMode::Fatal);
    model.showCards(cards);
    ASSERT_EQ(model.rowCount(), 2);
    EXPECT_EQ(model.rowOfConflict(5), 1);
    // A number between two known conflicts is not rounded to a neighbour: -1 says that this view
    // does not hold it, which cardOf relies on to go on to the next view.
    EXPECT_EQ(model.rowOfConflict(3), -1);
    const QModelIndex first = model.index(0);
    EXPECT_EQ(first.data(ui::ConflictCardsModel::nameRole).toString(), "conflict-2");
    EXPECT_EQ(first.data(ui::ConflictCardsModel::secondLineRole).toString(), "One • Serial number: A-1");
    // The empty value on this device is shown as a dash, so the line does not look unfinished.
    EXPECT_EQ(model.index(1).data(ui::ConflictCardsModel::differencesRole).toStringList(),
              QStringList{"Notes\nThis device: —\nBackup: kept"});
    EXPECT_EQ(first.data(Qt::AccessibleDescriptionRole).toString(),
              "One • Serial number: A-1\nDeleted\nThis device: 1\nBackup: 0");
    // Emptying a filled model is tested as well, with the tester still attached to check that the
    // removal is announced properly.
    model.showCards({});
    EXPECT_EQ(model.rowCount(), 0);

    const std::vector<ui::SideRow> rows{{"Gun trust: Family", "Deleted"}, {"Setting: theme", "No extra details"}};
    ui::SideRowsModel sides;
    QAbstractItemModelTester sideTester(&sides, QAbstractItemModelTester::FailureReportingMode::Fatal);
    sides.showRows(rows);
    ASSERT_EQ(sides.rowCount(), 2);
    EXPECT_EQ(sides.index(1).data().toString(), "Setting: theme");
    EXPECT_EQ(sides.index(0).data(ui::TileDelegate::subtitleRole).toString(), "Deleted");
}

// The plan's counts are grouped as every count is.
TEST_F(RestoreChoiceScreenTest, thePlansCountsAreGrouped)
{
    // Four digits are the fewest at which a thousands separator appears, so 1234 has to be shown
    // as 1,234.
    saveManyFirearms(state.db(), 1234);
    const TableMap backup = liveTables();
    auto* screen = openWith(backup);
    ASSERT_TRUE(screen->plan());
    // Other records can be equal too, so the count may exceed 1234; the expected text is formatted
    // from the plan's own number.
    ASSERT_GE(screen->plan()->sameCount, 1234);
    EXPECT_TRUE(counts().contains(QStringLiteral("Already the same: ") + formatInt(screen->plan()->sameCount) + u'.'))
        << counts().toStdString();
    // Takes the first page away before the second is opened. Both use the same object names, and a
    // lookup through the navigator could otherwise return the old page's label.
    navigator.pop();
    QApplication::processEvents();

    // The map still holds the 1234 firearms, so removing them here makes exactly those records
    // exist in the backup alone, and the count can be spelled out.
    exec(QStringLiteral("DELETE FROM firearms"));
    openWith(backup);
    EXPECT_TRUE(counts().contains(QStringLiteral("Only in the backup: 1,234."))) << counts().toStdString();
    const auto* toggle = navigator.findChild<QToolButton*>(QStringLiteral("list-only-in-backup"));
    ASSERT_NE(toggle, nullptr);
    EXPECT_EQ(toggle->text(), QStringLiteral("Only in the backup (1,234)"));
}
