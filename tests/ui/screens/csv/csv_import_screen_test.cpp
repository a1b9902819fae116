/*
 * Drives the CSV import screen through its own widgets and checks the plan, the preview and the
 * stored records that result. The tests hand the screen headers and rows directly, change column
 * choices, check boxes or filter chips, then compare the plan with what the widgets show. Tests
 * that write go on to read the database back and check the page left open or the summary it closed
 * with. Large inputs are planned on workers, so those tests hold the workers, look at the waiting
 * state, release them and wait for the plan.
 */
#include "app/ui/screens/csv/csv_import_screen.h"

#include "app/ui/kit/chip.h"
#include "app/ui/screens/csv/import_preview_delegate.h"
#include "app/ui/screens/csv/import_preview_list.h"
#include "app/ui/screens/csv/import_preview_model.h"
#include "app/ui/widgets/app_dropdown.h"
#include "app/ui/widgets/busy_button.h"
#include "support/applied_theme.h"
#include "support/diagnostic_log_text.h"
#include "support/held_worker_pool.h"
#include "support/plain_text.h"
#include "ui/screens/csv/csv_screen_fixture.h"

#include <QCheckBox>
#include <QLabel>
#include <QLayout>
#include <QScrollArea>
#include <QScrollBar>
#include <QToolTip>

#include <map>

using services::csv::CsvRows;
using services::csv::ImportAction;
using ui::CsvImportScreen;

namespace {

// Finds widgets by object name, such as column-field-0 for the first column, so a renamed widget
// breaks the lookups here. Column numbers count from 0 in the order of the headers.
class CsvImportScreenTest : public CsvScreenFixture {
protected:
    // Reads the stored records first, deleted ones included, because the screen is given them at
    // construction. A record must therefore be saved before this call to count as existing. The
    // screen is pushed at once, and closing then follows this screen instead of any earlier one.
    CsvImportScreen* openImport(const QStringList& headers, const CsvRows& rows,
                                const models::TableItemKind& kind = models::firearmKind())
    {
        const data::RecordList existing = await(kind.repo(*state.db()).getAllIncludingDeleted());
        auto* screen = new CsvImportScreen(kind, QStringLiteral("file.csv"), headers, rows, existing, state.clock());
        closing = navigator.push(screen);
        return screen;
    }
    // Picks by the label the user reads, so a test does not depend on the order of the entries. An
    // unknown label records a failure but does not stop the test; the column then keeps its former
    // field.
    static void pickField(CsvImportScreen* screen, int column, const QString& label)
    {
        auto* choice = control<ui::AppDropdown>(screen, QStringLiteral("column-field-%1").arg(column));
        const auto& items = choice->items();
        for (int index = 0; index < items.size(); ++index) {
            if (items.at(index).label == label) {
                choice->pickIndex(index);
                return;
            }
        }
        ADD_FAILURE() << "no entry " << label.toStdString();
    }
    static QString fieldOf(CsvImportScreen* screen, int column)
    {
        return control<ui::AppDropdown>(screen, QStringLiteral("column-field-%1").arg(column))->shownText();
    }
    static QCheckBox* fillDown(CsvImportScreen* screen, int column)
    {
        return control<QCheckBox>(screen, QStringLiteral("filldown-%1").arg(column));
    }
    static QString previewTitle(CsvImportScreen* screen)
    {
        return control<QLabel>(screen, QStringLiteral("import-preview-title"))->text();
    }
    static ui::ImportPreviewList* preview(CsvImportScreen* screen)
    {
        return control<ui::ImportPreviewList>(screen, QStringLiteral("import-preview"));
    }
    // Gives -1 without a list, which no real row count equals, so a comparison fails where a 0
    // could pass for an empty preview.
    static int previewEntries(CsvImportScreen* screen)
    {
        ui::ImportPreviewList* list = preview(screen);
        return list ? list->entries().rowCount() : -1;
    }
    // Whether some row of the preview has the role (a mark) set.
    static bool anyEntryMarked(CsvImportScreen* screen, int role)
    {
        const ui::ImportPreviewModel& entries = preview(screen)->entries();
        for (int row = 0; row < entries.rowCount(); ++row) {
            // A role the model gives no value for reads as false, so only a mark that is really
            // set counts.
            if (entries.index(row, 0).data(role).toBool())
                return true;
        }
        return false;
    }
    // The preview's entry for the file's row of that number; null when none is shown.
    static const ui::ImportPreviewEntry* entryOf(CsvImportScreen* screen, int rowNumber)
    {
        const ui::ImportPreviewModel& entries = preview(screen)->entries();
        for (int row = 0; row < entries.rowCount(); ++row) {
            if (entries.entry(row).rowNumber == rowNumber)
                return &entries.entry(row);
        }
        return nullptr;
    }

    // Result of the page opened last. It finishes when that page closes, and after an import it
    // carries the summary text.
    QFuture<QVariant> closing;
    static ui::Chip* chip(CsvImportScreen* screen, const QString& name)
    {
        // Null when the screen offers no such filter. Tests rely on this to check that a chip is
        // absent, so look for null before using a chip that may be missing.
        return screen->findChild<ui::Chip*>(QStringLiteral("import-filter-") + name);
    }
    static ui::Chip* chip(CsvImportScreen* screen, const char* name) { return chip(screen, QString::fromLatin1(name)); }
    static ui::BusyButton* importButton(CsvImportScreen* screen)
    {
        return control<ui::BusyButton>(screen, QStringLiteral("import-apply"));
    }
};

// count rows of guns, the rows at the replaced positions as given.
CsvRows gunRows(int count, const std::map<int, services::csv::CsvRow>& replaced = {})
{
    CsvRows rows;
    // Positions count from 0 and the serial carries the position: row 5 is Make 5, Model, SN5. The
    // serials differ, so generated rows are not duplicates of one another unless a replacement
    // repeats one.
    for (int i = 0; i < count; ++i) {
        const auto replacement = replaced.find(i);
        rows.append(replacement != replaced.end()
                        ? replacement->second
                        : services::csv::CsvRow{QStringLiteral("Make %1").arg(i), QStringLiteral("Model"),
                                                QStringLiteral("SN%1").arg(i)});
    }
    return rows;
}

} // namespace

TEST_F(CsvImportScreenTest, serialAndCaliberAreMatchedWithFillDownOnTheCaliberOnly)
{
    // The second row leaves its caliber blank. With fill-down on for that column it takes 9mm from
    // the row above, which both the plan and the filled mark must show.
    auto* screen = openImport({"Serial", "Caliber"}, {{"A1", "9mm"}, {"A2", ""}});
    EXPECT_EQ(fieldOf(screen, 0), QStringLiteral("Serial number"));
    EXPECT_EQ(fieldOf(screen, 1), QStringLiteral("Caliber"));
    EXPECT_FALSE(fillDown(screen, 0)->isChecked());
    EXPECT_TRUE(fillDown(screen, 1)->isChecked());
    EXPECT_EQ(screen->plan().rows.at(1).values.value(QStringLiteral("caliber")).toString(), QStringLiteral("9mm"));
    EXPECT_TRUE(anyEntryMarked(screen, ui::ImportPreviewModel::filledRole));
    // Neither column gives a make or a model, and one of them is enough for a new item, so the
    // note names the two as alternatives.
    EXPECT_EQ(control<QLabel>(screen, QStringLiteral("import-not-matched"))->text(),
              QStringLiteral("Not matched yet (required for new items): Make or Model"));
}

TEST_F(CsvImportScreenTest, aFieldMovesToTheColumnLastGivenItAndIgnoringDropsFillDown)
{
    auto* screen = openImport({"Make", "Brand", "Caliber", "Model"}, {{"Colt", "Ruger", "9mm", "X"}, {"", "", "", "Y"}});
    EXPECT_EQ(fieldOf(screen, 0), QStringLiteral("Make"));
    // A field belongs to one column at a time. Giving Make to column 1 sets column 0 to ignore,
    // and the first row's make changes from Colt to Ruger.
    pickField(screen, 1, QStringLiteral("Make"));
    EXPECT_EQ(fieldOf(screen, 0), QStringLiteral("(ignore)"));
    EXPECT_EQ(fieldOf(screen, 1), QStringLiteral("Make"));
    EXPECT_TRUE(fillDown(screen, 0)->isHidden());
    EXPECT_EQ(screen->plan().rows.at(0).values.value(QStringLiteral("make")).toString(), QStringLiteral("Ruger"));

    EXPECT_TRUE(screen->fillDown().contains(2));
    // Ignoring a column must also take it out of the fill-down set, not just hide its box. The
    // second row's caliber is then blank instead of 9mm.
    pickField(screen, 2, QStringLiteral("(ignore)"));
    EXPECT_FALSE(screen->fillDown().contains(2));
    EXPECT_TRUE(fillDown(screen, 2)->isHidden());
    EXPECT_TRUE(screen->plan().rows.at(1).values.value(QStringLiteral("caliber")).toString().isEmpty());

    // Fill-down follows the field, not the column: column 3 held Model, and receiving Caliber
    // turns it on. ID does not offer fill-down, so its box goes away again.
    pickField(screen, 3, QStringLiteral("Caliber"));
    EXPECT_TRUE(screen->fillDown().contains(3));
    EXPECT_TRUE(fillDown(screen, 3)->isChecked());
    pickField(screen, 3, QStringLiteral("ID"));
    EXPECT_TRUE(fillDown(screen, 3)->isHidden());
}

TEST_F(CsvImportScreenTest, fillDownTogglesFollowTheCheckBoxes)
{
    auto* screen = openImport({"Make", "Model", "Caliber"}, {{"Colt", "A", "9mm"}, {"", "B", ""}});
    // The steps build on each other, so their order matters. At the start only the caliber is
    // filled down. The second row's make and caliber then go Colt and 9mm, Colt and blank, both
    // blank, and at last blank and 9mm.
    const struct {
        int column;
        bool tick;
        const char* make;
        const char* caliber;
    } steps[] = {
        {0, true, "Colt", "9mm"},
        {2, false, "Colt", ""},
        {0, false, "", ""},
        {2, true, "", "9mm"},
    };
    for (const auto& step : steps) {
        SCOPED_TRACE(step.column);
        QCheckBox* box = fillDown(screen, step.column);
        // The box must be in the other state before the click, or the click would untick what the
        // step means to tick.
        ASSERT_NE(box->isChecked(), step.tick);
        box->click();
        EXPECT_EQ(box->isChecked(), step.tick);
        // Read after the click, because the plan changes with the box.
        const data::Record& second = screen->plan().rows.at(1).values;
        EXPECT_EQ(second.value(QStringLiteral("make")).toString(), QString::fromLatin1(step.make));
        EXPECT_EQ(second.value(QStringLiteral("caliber")).toString(), QString::fromLatin1(step.caliber));
    }
    EXPECT_EQ(anyEntryMarked(screen, ui::ImportPreviewModel::filledRole),
              !screen->plan().rows.at(1).filledFromAbove.isEmpty());
}

TEST_F(CsvImportScreenTest, chipsFilterThePreviewAndItShowsAtMost300Rows)
{
    // Three of the 1,000 rows are special: position 10 is blank, 20 is a totals line, and 30
    // repeats the serial SN0 of the first row under another make and model. That leaves 997 new
    // rows.
    const CsvRows rows = gunRows(1000, {{10, {"", "", ""}}, {20, {"Total", "", ""}}, {30, {"Colt", "Python", "SN0"}}});
    auto* screen = openImport({"Make", "Model", "Serial Number"}, rows);
    EXPECT_EQ(chip(screen, "all")->text(), QStringLiteral("All: 1,000"));
    EXPECT_TRUE(chip(screen, "all")->isChecked());
    EXPECT_EQ(previewTitle(screen), QStringLiteral("Preview"));
    // The preview stops at 300 entries and the line below it counts the rest: 1,000 - 300 = 700.
    EXPECT_EQ(previewEntries(screen), 300);
    EXPECT_EQ(control<QLabel>(screen, QStringLiteral("import-more-rows"))->text(), QStringLiteral("…and 700 more rows"));
    // No record is stored, so no row updates one, and a filter without rows gets no chip.
    EXPECT_EQ(chip(screen, "update"), nullptr);

    const struct {
        const char* chip;
        const char* label;
        int rows;
    } filters[] = {
        {"create", "New: 997", 997},
        {"duplicate", "Duplicate - skipped: 1", 1},
        {"skipped", "Skipped (totals): 1", 1},
        {"blank", "Blank rows: 1", 1},
    };
    for (const auto& f : filters) {
        SCOPED_TRACE(f.chip);
        ui::Chip* filter = chip(screen, QString::fromLatin1(f.chip));
        ASSERT_NE(filter, nullptr);
        EXPECT_EQ(filter->text(), QString::fromUtf8(f.label));
        filter->click();
        // The chip is looked up again after each click, so the check does not depend on the same
        // chip object outliving the change of filter.
        EXPECT_TRUE(chip(screen, QString::fromLatin1(f.chip))->isChecked());
        EXPECT_FALSE(chip(screen, "all")->isChecked());
        EXPECT_EQ(previewTitle(screen), QStringLiteral("Preview - %1 of 1,000 rows (tap the chip again or All to show "
                                                       "every row)").arg(f.rows));
        // The limit applies to a filtered preview as well: the 997 new rows still show 300
        // entries, while a filter with one row shows 1.
        EXPECT_EQ(previewEntries(screen), std::min(f.rows, 300));
        // A second click on the chosen chip drops the filter, which the plain title confirms.
        chip(screen, QString::fromLatin1(f.chip))->click();
        EXPECT_EQ(previewTitle(screen), QStringLiteral("Preview"));
    }
    // The one duplicate is the row at position 30, so exactly one detail text is expected, opening
    // with what will happen to the row.
    chip(screen, "duplicate")->click();
    QStringList details;
    for (int row = 0; row < previewEntries(screen); ++row)
        details.append(preview(screen)->entries().entry(row).detail);
    ASSERT_EQ(details.size(), 1);
    EXPECT_TRUE(details.front().startsWith(QStringLiteral("Duplicate - skipped • ")));
    chip(screen, "all")->click();
    EXPECT_EQ(previewTitle(screen), QStringLiteral("Preview"));
}

TEST_F(CsvImportScreenTest, theShotgunGuessMarksItsRowsAndSwitchingItOffClearsItsFilter)
{
    // Only 12 ga leads to a guessed type. The .357 row gets no mark, so the chip counts 1 of the 2
    // rows.
    auto* screen = openImport({"Make", "Model", "Caliber"}, {{"Benelli", "M4", "12 ga"}, {"Colt", "Python", ".357"}});
    ui::Chip* inferred = chip(screen, "inferred");
    ASSERT_NE(inferred, nullptr);
    EXPECT_EQ(inferred->text(), QStringLiteral("Type inferred: 1"));
    EXPECT_TRUE(screen->plan().rows.at(0).messages.contains(QStringLiteral("Type inferred: Shotgun (from caliber)")));
    EXPECT_TRUE(anyEntryMarked(screen, ui::ImportPreviewModel::inferredRole));
    inferred->click();
    EXPECT_EQ(previewEntries(screen), 1);

    // The box is switched off while its filter is in use. The chip disappears with the last
    // inferred row, so the filter has to fall back to all rows; otherwise the preview would stay
    // empty with no chip left to clear it.
    control<QCheckBox>(screen, QStringLiteral("infer-types"))->click();
    EXPECT_EQ(chip(screen, "inferred"), nullptr);
    EXPECT_FALSE(anyEntryMarked(screen, ui::ImportPreviewModel::inferredRole));
    EXPECT_EQ(previewTitle(screen), QStringLiteral("Preview"));
    EXPECT_EQ(previewEntries(screen), 2);
}

TEST_F(CsvImportScreenTest, aPlanWithNothingToWriteCannotBeImported)
{
    // Saved before the screen opens, so the file's first row meets it as a duplicate. The second
    // row is blank, which leaves nothing to write.
    save(models::firearmKind(), {{"make", "Colt"}, {"model", "Python"}, {"serialNumber", "AB1"}});
    auto* screen = openImport({"Make", "Model", "Serial Number"}, {{"Colt", "Python", "AB1"}, {"", "", ""}});
    EXPECT_EQ(importButton(screen)->label(), QStringLiteral("Nothing to import"));
    EXPECT_FALSE(importButton(screen)->isEnabled());
    // The key must not get round the disabled button: the page stays open and the one stored
    // record remains alone.
    QTest::keyClick(screen, Qt::Key_Return);
    EXPECT_EQ(navigator.currentPage(), screen);
    EXPECT_EQ(await(models::firearmKind().repo(*state.db()).getAll()).size(), 1u);
}

TEST_F(CsvImportScreenTest, theImportClosesWithItsSummaryInTheRightNumber)
{
    const struct {
        int rows;
        const char* summary;
    } cases[] = {{1, "Imported 1 row."}, {3, "Imported 3 rows."}};
    // Both cases use the same database, so the count grows from 1 to 4.
    int total = 0;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rows);
        CsvRows rows;
        // The model carries the size of the case, as in M1-0 and M3-0, so the second import does
        // not repeat a row stored by the first.
        for (int i = 0; i < c.rows; ++i)
            rows.append({QStringLiteral("Make"), QStringLiteral("M%1-%2").arg(c.rows).arg(i)});
        auto* screen = openImport({"Make", "Model"}, rows);
        EXPECT_EQ(importButton(screen)->label(), QStringLiteral("Import %1").arg(c.rows));
        (void)QTest::qWaitFor([&] { return importButton(screen)->hasFocus(); }, 2000);
        // Focus may arrive only after some turns of the event loop, hence the wait before it. A
        // timeout there is reported here.
        EXPECT_TRUE(importButton(screen)->hasFocus());
        await(screen->apply());
        // Must come before reading the result, since asking an unfinished future for its result
        // blocks the test.
        ASSERT_TRUE(closing.isFinished());
        EXPECT_EQ(closing.result().toString(), QString::fromLatin1(c.summary));
        total += c.rows;
        EXPECT_EQ(int(await(models::firearmKind().repo(*state.db()).getAll()).size()), total);
    }
}

TEST_F(CsvImportScreenTest, cancellingTheImportKeepsNothingAndSaysNothing)
{
    // Enough rows for the import to be still under way when it is cancelled right after the click.
    auto* screen = openImport({"Make", "Model", "Serial Number"}, gunRows(800));
    importButton(screen)->click();
    EXPECT_TRUE(screen->isBusy());
    EXPECT_TRUE(control<QWidget>(screen, QStringLiteral("import-progress"))->isVisible());
    control(screen, QStringLiteral("import-cancel"))->click();
    (void)QTest::qWaitFor([&] { return !screen->isBusy(); }, 20000);
    EXPECT_FALSE(screen->isBusy());
    EXPECT_EQ(navigator.currentPage(), screen);
    EXPECT_FALSE(snacks.hasMessage());
    // Cancelling keeps none of the 800 rows, unlike an import stopped by an error, which keeps the
    // rows before it. The screen stays open without a message and can import again.
    EXPECT_TRUE(await(models::firearmKind().repo(*state.db()).getAll()).empty());
    EXPECT_TRUE(importButton(screen)->isEnabled());
}

TEST_F(CsvImportScreenTest, aLargeFileIsPlannedOffTheUiThreadAndTheLastChangeWins)
{
    // The workers are held until the screen has been looked at: a plan that a free worker finished
    // before the first look would otherwise already be shown.
    HeldWorkerPool workers;
    // 500 rows over the limit for planning at once, so the screen has no plan yet and its import
    // button stays off.
    auto* screen = openImport({"Make", "Model", "Serial Number"}, gunRows(CsvImportScreen::quickPlanRows + 500));
    EXPECT_TRUE(screen->isPlanning());
    EXPECT_FALSE(importButton(screen)->isEnabled());
    // Both changes are made while planning is held back, so the plan for the first choices is
    // already out of date when the workers start.
    pickField(screen, 0, QStringLiteral("(ignore)"));
    pickField(screen, 1, QStringLiteral("(ignore)"));
    EXPECT_TRUE(screen->isPlanning());
    workers.release();
    (void)QTest::qWaitFor([&] { return !screen->isPlanning(); }, 20000);
    ASSERT_FALSE(screen->isPlanning());
    EXPECT_EQ(screen->plan().rows.size(), size_t(CsvImportScreen::quickPlanRows + 500));
    // Both fields must be blank. A plan from the first choices would give Make 0 and Model, and
    // one from after the first change alone would still give Model.
    EXPECT_TRUE(screen->plan().rows.front().values.value(QStringLiteral("make")).toString().isEmpty());
    EXPECT_TRUE(screen->plan().rows.front().values.value(QStringLiteral("model")).toString().isEmpty());
}

// A small file is weighed against every record of the collection: over a large collection its
// plan is made off the UI thread too, and the preview shows it when it comes.
TEST_F(CsvImportScreenTest, aSmallFileOverALargeCollectionIsPlannedOffTheUiThread)
{
    // The file has just 10 rows, so it is the size of the collection that sends the planning to a
    // worker. The OLD serials never equal the file's SN serials, so all 10 rows count as new.
    data::RecordList existing;
    for (int i = 0; i < CsvImportScreen::quickPlanRows; ++i)
        existing.push_back(data::Record{{"id", QStringLiteral("id-%1").arg(i)},
                                        {"make", QStringLiteral("Make %1").arg(i)},
                                        {"serialNumber", QStringLiteral("OLD%1").arg(i)}});
    HeldWorkerPool workers;
    // Built directly because openImport takes its records from the database, while these exist
    // only in memory.
    auto* screen = new CsvImportScreen(models::firearmKind(), QStringLiteral("file.csv"), {"Make", "Model", "Serial Number"},
                                       gunRows(10), std::move(existing), state.clock());
    closing = navigator.push(screen);
    EXPECT_TRUE(screen->isPlanning());
    EXPECT_FALSE(importButton(screen)->isEnabled());
    workers.release();
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->isPlanning(); }, 20000));
    EXPECT_EQ(previewEntries(screen), 10);
    EXPECT_EQ(importButton(screen)->label(), QStringLiteral("Import 10"));
}

TEST_F(CsvImportScreenTest, aRowTheDatabaseRefusesStopsTheImportKeepingTheRowsBeforeIt)
{
    await(state.db()->run([](data::Connection& c) {
        // A temporary trigger belongs to the connection that creates it and leaves the stored
        // schema alone. It refuses only the make Boom, and its message is the text looked for in
        // the log.
        c.exec(QStringLiteral("CREATE TEMP TRIGGER refuse BEFORE INSERT ON firearms WHEN NEW.make = 'Boom' "
                              "BEGIN SELECT RAISE(ABORT, 'refused'); END"));
    }));
    auto* screen = openImport({"Make", "Model"}, {{"Colt", "Python"}, {"Boom", "Stick"}, {"Ruger", "LCR"}});
    importButton(screen)->click();
    EXPECT_EQ(awaitSnack(), QStringLiteral("Import failed. Nothing more was saved."));
    EXPECT_TRUE(diagnosticLogText().contains(QStringLiteral("refused"))) << "the cause is recorded";
    EXPECT_EQ(navigator.currentPage(), screen);
    EXPECT_FALSE(screen->isBusy());
    EXPECT_FALSE(control<QWidget>(screen, QStringLiteral("import-progress"))->isVisible());
    // The plan still holds all three rows after the failure, though one of them is stored by now.
    EXPECT_EQ(screen->plan().toWrite(), 3);
    const data::RecordList saved = await(models::firearmKind().repo(*state.db()).getAll());
    // Colt came before the refused row and is kept. Ruger came after it and was not written.
    ASSERT_EQ(saved.size(), 1u);
    EXPECT_EQ(saved.front().value(QStringLiteral("make")).toString(), QStringLiteral("Colt"));
}

TEST_F(CsvImportScreenTest, previewTitlesNameTheRecordEachRowWrites)
{
    const QString colt = save(models::firearmKind(), {{"make", "Colt"}, {"model", "Python"}, {"serialNumber", "AB1"}});
    // The first row carries the ID of the stored record and so updates it. The second has no ID
    // and creates a record, and the third has no cell filled.
    auto* screen = openImport({"ID", "Make", "Model", "Notes"},
                              {{colt, "Colt", "Python", "Cleaned"}, {"", "Ruger", "LCR", ""}, {"", "", "", ""}});
    const struct {
        int rowNumber;
        ImportAction action;
        const char* title;
    } cases[] = {
        {2, ImportAction::update, "Row 2: Colt Python"},
        {3, ImportAction::create, "Row 3: Ruger LCR"},
        {4, ImportAction::blank, "Row 4"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.rowNumber);
        // Row numbers are those of the file, where the headers are row 1. The first data row is
        // therefore row 2 and sits at index 0 of the plan.
        EXPECT_EQ(screen->plan().rows.at(c.rowNumber - 2).action, c.action);
        const ui::ImportPreviewEntry* entry = entryOf(screen, c.rowNumber);
        ASSERT_NE(entry, nullptr);
        EXPECT_EQ(entry->title, QString::fromLatin1(c.title));
    }
}

TEST_F(CsvImportScreenTest, theMatchNotesNameWhatIsMissingAndAnOlderOpticsFile)
{
    // Make and Model without Name mark an accessory file as the older optics layout, which shows
    // its own note and does not ask for a name. Once a Name column is there, the same kind is read
    // as usual.
    const struct {
        const models::TableItemKind* kind;
        QStringList headers;
        bool optics;
        const char* notMatched; // empty: the line is hidden
    } cases[] = {
        {&models::accessoryKind(), {"Make", "Model"}, true, ""},
        {&models::accessoryKind(), {"Notes"}, false, "Not matched yet (required for new items): Name"},
        {&models::accessoryKind(), {"Name", "Make"}, false, ""},
        {&models::ammoKind(), {"Brand"}, false, "Not matched yet (required for new items): Caliber"},
        {&models::suppressorKind(), {"Model"}, false, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.headers.join(',').toStdString() + " " + c.kind->id().toStdString());
        services::csv::CsvRow row;
        for (const QString& header : c.headers)
            row.append(header + QStringLiteral(" value"));
        auto* screen = openImport(c.headers, {row}, *c.kind);
        EXPECT_EQ(control<QLabel>(screen, QStringLiteral("import-legacy-optics"))->isVisible(), c.optics);
        auto* line = control<QLabel>(screen, QStringLiteral("import-not-matched"));
        EXPECT_EQ(line->isVisible(), *c.notMatched != '\0');
        if (*c.notMatched) {
            EXPECT_EQ(line->text(), QString::fromLatin1(c.notMatched));
        }
        // Closes the page so that the next case does not open on top of it.
        navigator.popToFirst();
    }
}

// Each column's drop-down is as wide as its longest field name needs, shown whole once picked; in a
// narrow window the page still fits, without scrolling sideways. A column whose first cell is blank
// shows no example, rather than "e.g." alone.
TEST_F(CsvImportScreenTest, columnDropDownsFitTheirLongestEntryAndABlankCellGivesNoExample)
{
    // The wide window tests that the entry shows whole, the narrow one that the page does not grow
    // past its sides.
    for (const int width : {1280, 420}) {
        SCOPED_TRACE(width);
        navigator.resize(width, 720);
        auto* screen = openImport({"Make", "Notes", "Model"}, {{"Colt", "", "  "}, {"Ruger", "Spare", "X"}});
        auto* choice = control<ui::AppDropdown>(screen, QStringLiteral("column-field-1"));
        ASSERT_NE(choice, nullptr);
        QString longest;
        for (const ui::AppDropdownItem& item : choice->items()) {
            // Measured in pixels with the drop-down's own font, because the entry with the most
            // letters need not be the widest.
            if (choice->fontMetrics().horizontalAdvance(item.label) > choice->fontMetrics().horizontalAdvance(longest))
                longest = item.label;
        }
        pickField(screen, 1, longest);
        QApplication::processEvents();
        QLabel* shown = nullptr;
        for (QLabel* label : choice->findChildren<QLabel*>()) {
            if (label->text() == longest)
                shown = label;
        }
        ASSERT_NE(shown, nullptr) << longest.toStdString();
        // Only the wide window promises the full text. At 420 the label may be narrower than its
        // text, as long as nothing scrolls sideways.
        if (width == 1280) {
            EXPECT_GE(shown->contentsRect().width(), shown->fontMetrics().horizontalAdvance(longest)) << longest.toStdString();
        }
        const QList<QScrollArea*> areas = screen->findChildren<QScrollArea*>();
        ASSERT_FALSE(areas.isEmpty());
        for (const QScrollArea* area : areas)
            EXPECT_EQ(area->horizontalScrollBar()->maximum(), 0) << "the page fits the window";

        QStringList examples;
        for (const QLabel* label : control<QWidget>(screen, QStringLiteral("import-columns"))->findChildren<QLabel*>()) {
            if (label->text().startsWith(QStringLiteral("e.g.")))
                examples << label->text();
        }
        // Examples come from the first row alone. Notes is empty there and Model holds only
        // spaces, so neither gives one, although the second row has Spare and X.
        EXPECT_EQ(examples, QStringList{QStringLiteral("e.g. Colt")});
        navigator.pop();
    }
}

TEST_F(CsvImportScreenTest, cellsWithMarkupShowAsTheyStandInThePreview)
{
    const AppliedTheme theme(ui::Brightness::light);
    auto* screen = openImport({"Make", "Model", "Serial Number"},
                              {{"<b>Colt</b>", "<img src=\"x\">", "SN1"}, {"Ruger", "<i>10/22</i>", "SN2"}});
    QApplication::processEvents();
    // Counts the labels checked, so the test cannot pass by finding none. Two of the fragments
    // stand in the first row; the third is in the second row and need not appear in a label.
    int shown = 0;
    for (const QString& fragment : {QStringLiteral("<b>Colt</b>"), QStringLiteral("<img src="), QStringLiteral("<i>10/22</i>")}) {
        SCOPED_TRACE(fragment.toStdString());
        for (const QLabel* label : labelsShowing(screen, fragment)) {
            EXPECT_TRUE(drawnAsItStands(label)) << label->objectName().toStdString();
            ++shown;
        }
    }
    EXPECT_GE(shown, 2) << "the column examples show the first row's cells";
    // The preview paints its titles as plain text: they hold the cells as they stand.
    ASSERT_NE(entryOf(screen, 2), nullptr);
    ASSERT_NE(entryOf(screen, 3), nullptr);
    EXPECT_TRUE(entryOf(screen, 2)->title.contains(QStringLiteral("<b>Colt</b>")));
    EXPECT_TRUE(entryOf(screen, 3)->title.contains(QStringLiteral("<i>10/22</i>")));
}

// The preview is one list view over its rows: a page of 300 rows holds no more widgets than a page
// of one, so opening and closing it costs the same whatever the file; the rows in sight are
// laid out one under the other, and the marks at their ends answer a hover with their texts.
TEST_F(CsvImportScreenTest, thePreviewMakesNoWidgetPerRowAndItsMarksExplainThemselves)
{
    // Counts all widgets of the page, nested ones too, once with a single row and once with a full
    // preview. A widget made per row would make the two counts differ.
    std::vector<qsizetype> widgets;
    for (const int rows : {1, CsvImportScreen::previewLimit}) {
        openImport({"Make", "Model", "Serial Number"}, gunRows(rows));
        QApplication::processEvents();
        EXPECT_EQ(previewEntries(qobject_cast<CsvImportScreen*>(navigator.currentPage())), rows);
        widgets.push_back(navigator.currentPage()->findChildren<QWidget*>().size());
        navigator.pop();
    }
    EXPECT_EQ(widgets.front(), widgets.back());

    // The first row's type comes from 12 ga, the second takes its blank caliber from the row
    // above, and the third has nothing to explain.
    auto* screen = openImport({"Make", "Model", "Caliber"},
                              {{"Benelli", "M4", "12 ga"}, {"Colt", "Python", ""}, {"Ruger", "LCR", ".357"}});
    QApplication::processEvents();
    ui::ImportPreviewList* list = preview(screen);
    ASSERT_EQ(previewEntries(screen), 3);
    EXPECT_GT(list->height(), 0);
    // The bottom of a QRect is its last pixel inside, hence the + 1: a last row ending at pixel 89
    // means a height of 90.
    EXPECT_EQ(list->height(), list->visualRect(list->model()->index(2, 0)).bottom() + 1) << "as tall as its rows";
    const struct {
        int row;
        const char* tip; // at the row's end; empty: no mark there
    } cases[] = {
        {0, "Type inferred from the caliber"},
        {1, "Blank cells filled from the row above"},
        {2, ""},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.row);
        const QRect rect = list->visualRect(list->model()->index(c.row, 0));
        // Just inside the right end of the row, where its mark is drawn. A change to the mark's
        // size or margin may move it away from this point.
        const QPoint end(rect.right() - 8, rect.top() + 14);
        // The tip of the previous row must be gone first, or its text would be taken for this
        // row's answer.
        QToolTip::hideText();
        (void)QTest::qWaitFor([] { return !QToolTip::isVisible(); }, 2000);
        // Sent straight to the viewport, which is where a list view receives its hover events, so
        // the test needs neither a real pointer nor the usual delay.
        QHelpEvent hover(QEvent::ToolTip, end, list->viewport()->mapToGlobal(end));
        QApplication::sendEvent(list->viewport(), &hover);
        EXPECT_EQ(QToolTip::isVisible() ? QToolTip::text() : QString(), QString::fromLatin1(c.tip));
    }
}
