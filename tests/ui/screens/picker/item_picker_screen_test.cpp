/*
 * Exercises the item picker as a user would, by mouse, keyboard, search text and accessibility
 * calls, against records held in a real repository. A test first saves its records, then pushes
 * the picker on the navigator and waits until it has loaded, because the rows are those present at
 * loading time. What is on display is read back through the list's model, the title bar and the
 * labels. What was chosen arrives through the future that the push returned, which the fixture
 * keeps in one shared field. Ticking, searching and leaving are checked against each other because
 * they act on the same rows.
 */
#include "app/ui/screens/picker/item_picker_screen.h"

#include "app/models/item_kind.h"
#include "app/ui/screens/picker/picker_row_delegate.h"
#include "app/ui/widgets/app_bar.h"
#include "app/ui/widgets/row_presses.h"
#include "support/applied_theme.h"
#include "ui/screens/secondary_screen_fixture.h"

#include <QAccessible>
#include <QApplication>
#include <QCoroFuture>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QScrollBar>
#include <QSignalSpy>
#include <QStyledItemDelegate>
#include <QToolButton>

#include <algorithm>
#include <cstdlib>

using ui::ItemPickerScreen;
using ui::PickedItem;
using namespace std::chrono_literals;

namespace {

// The helpers find rows by key, never by position, so a test stays valid when a heading or another
// record moves a row. The database state, the navigator and the scheduler come from the base
// fixture.
class ItemPickerScreenTest : public SecondaryScreenFixture {
protected:
    // Returns the record's id, from which the tests build row keys such as "pick-firearm-" + id. A
    // record that already carries an "id" is written over the stored one instead of becoming a new
    // one.
    QString save(const models::ItemKind& kind, data::Record record)
    {
        return await(kind.repo(*state->db()).save(std::move(record)));
    }
    // Records meant to appear must be saved before this call. The load is checked with EXPECT
    // because a function that returns a value cannot use ASSERT, so after a timeout the test goes
    // on with an unloaded screen.
    ItemPickerScreen* openPicker()
    {
        auto* screen = new ItemPickerScreen(QStringLiteral("Item Sheet: choose items"),
                                            {&models::firearmKind(), &models::accessoryKind()},
                                            [](int count) { return QStringLiteral("Create sheets (%1)").arg(count); });
        result = navigator.push(screen);
        EXPECT_TRUE(QTest::qWaitFor([&] { return screen->isLoaded(); }, 5000));
        return screen;
    }
    QListView* list(ItemPickerScreen* screen) { return screen->findChild<QListView*>(QStringLiteral("picker-list")); }
    // The row keys shown, in order, and the headings as "#" + text.
    QStringList shown(ItemPickerScreen* screen)
    {
        QStringList rows;
        QListView* view = list(screen);
        // A hidden list counts as showing nothing, whatever its model holds, so an empty result
        // stands for what the user sees.
        if (view->isHidden())
            return rows;
        for (int i = 0; i < view->model()->rowCount(); ++i) {
            const QModelIndex index = view->model()->index(i, 0);
            const QVariant key = index.data(ItemPickerScreen::keyRole);
            // Only records carry a key. A row whose key is invalid is taken for a heading, so the
            // accessory heading reads "#Accessories" and cannot be confused with a record.
            rows << (key.isValid() ? key.toString() : QStringLiteral("#") + index.data().toString());
        }
        return rows;
    }
    // Gives an invalid index when no shown row has the key, as after a search that filters it out.
    // The key must not be empty: a heading's missing key also converts to an empty string and
    // would match.
    QModelIndex row(ItemPickerScreen* screen, const QString& key)
    {
        QAbstractItemModel* model = list(screen)->model();
        for (int i = 0; i < model->rowCount(); ++i)
            if (model->index(i, 0).data(ItemPickerScreen::keyRole).toString() == key)
                return model->index(i, 0);
        return {};
    }
    // The ASSERT leaves only this helper, not the calling test, which carries on after the failure
    // is recorded.
    void click(ItemPickerScreen* screen, const QString& key)
    {
        const QModelIndex index = row(screen, key);
        ASSERT_TRUE(index.isValid()) << key.toStdString();
        QListView* view = list(screen);
        // A row outside the viewport has a rectangle outside it too, and a click there would miss.
        // Scrolling comes first, and the rectangle is taken afterwards, at the row's final place.
        view->scrollTo(index);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, view->visualRect(index).center());
    }
    // As a mouse sends a double click: a click, then the double click in place of the second
    // press, and its release.
    void doubleClick(QListView* view, const QPoint& at)
    {
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, at);
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, at);
    }
    // The check state of the row: none while not selecting.
    QVariant tick(ItemPickerScreen* screen, const QString& key) { return row(screen, key).data(Qt::CheckStateRole); }
    QString title(ItemPickerScreen* screen) { return screen->findChild<ui::AppBar*>()->title(); }
    QList<PickedItem> picked()
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return result.isFinished(); }, 5000));
        // Asking an unfinished future for its result would block for good, so after a timeout an
        // empty list is returned and the test fails instead of hanging. An invalid result also
        // turns into an empty list here.
        return result.isFinished() ? result.result().value<QList<PickedItem>>() : QList<PickedItem>();
    }

    // Belongs to the latest push: opening another picker replaces it, so a result must be read
    // before the next one is opened.
    QFuture<QVariant> result;
};

TEST_F(ItemPickerScreenTest, everyWordOfTheSearchMustOccurInTitleAndSubtitle)
{
    const QString colt = save(models::firearmKind(), {{"make", "Colt"}, {"model", "Python"}, {"caliber", ".357 Magnum"}});
    const QString glock = save(models::firearmKind(), {{"make", "glock"}, {"model", "19"}, {"caliber", "9mm"}});
    const QString old = save(models::firearmKind(), {{"make", "Beretta"}, {"model", "92"}, {"archived", true}});
    const QString gone = save(models::firearmKind(), {{"make", "Gone"}, {"model", "X"}});
    await(models::firearmKind().repo(*state->db()).softDelete(gone));
    const QString sling = save(models::accessoryKind(), {{"category", "Sling"}, {"name", "Sling"}, {"make", "Magpul"}, {"model", "MS1"}});
    auto* screen = openPicker();
    const QString f = QStringLiteral("pick-firearm-"), a = QStringLiteral("pick-accessory-");
    EXPECT_EQ(shown(screen), (QStringList{"#Firearms", f + old, f + colt, f + glock, "#Accessories", a + sling}))
        << "kinds keep their order, rows sort by title ignoring case, deleted rows never appear";
    // Archived records remain on offer, unlike deleted ones, and are told apart by the end of this
    // text.
    EXPECT_TRUE(row(screen, f + old).data(Qt::UserRole + 4).toString().endsWith(QStringLiteral("Archived")));
    // Words are found anywhere in a row, in any order and case, with extra spaces ignored. "
    // PYTHON   357 " becomes two words: the first is in the model, the second inside ".357
    // Magnum". "colt glock" finds nothing, since each word is in a different row. A heading goes
    // when none of its rows match, and the empty query brings everything back.
    const struct {
        const char* query;
        QStringList rows;
    } cases[] = {
        {"python colt", {"#Firearms", f + colt}},
        {"  PYTHON   357 ", {"#Firearms", f + colt}},
        {"colt glock", {}},
        {"magpul", {"#Accessories", a + sling}},
        {"", {"#Firearms", f + old, f + colt, f + glock, "#Accessories", a + sling}},
    };
    auto* search = screen->findChild<QLineEdit*>(QStringLiteral("picker-search"));
    for (const auto& c : cases) {
        search->setText(QString::fromLatin1(c.query));
        // The rows are read straight after the text is set, without running the event loop, so
        // filtering has to happen within setText.
        EXPECT_EQ(shown(screen), c.rows) << c.query;
    }
    search->setText(QStringLiteral("nothing like it"));
    // A search without matches has its own wording, distinct from the one for a collection that
    // holds no items at all.
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("picker-empty"))->text(), QStringLiteral("No matches"));
}

TEST_F(ItemPickerScreenTest, anEmptyCollectionSaysSoAndATapPicksOneItem)
{
    auto* screen = openPicker();
    EXPECT_TRUE(shown(screen).isEmpty());
    EXPECT_EQ(screen->findChild<QLabel*>(QStringLiteral("picker-empty"))->text(), QStringLiteral("No items yet"));
    // The first picker loaded an empty collection, so it is closed and a new one opened after the
    // save.
    navigator.pop();
    const QString colt = save(models::firearmKind(), {{"make", "Colt"}, {"model", "Python"}});
    screen = openPicker();
    click(screen, QStringLiteral("pick-firearm-") + colt);
    const QList<PickedItem> chosen = picked();
    ASSERT_EQ(chosen.size(), 1);
    // Kinds are compared by address, so a picked item must point at the very object firearmKind()
    // returns, not at a copy.
    EXPECT_EQ(chosen[0].kind, &models::firearmKind());
    EXPECT_EQ(chosen[0].record.value(QStringLiteral("id")).toString(), colt);
}

// What the picker hands on is the record as the kind's repository reads it: every field under its
// key, in the table's order, dates as milliseconds, numbers, flags and blanks as stored.
TEST_F(ItemPickerScreenTest, aPickedItemIsTheRecordTheRepositoryReads)
{
    // Local noon of that day, in milliseconds since the epoch. The number depends on the machine's
    // time zone, but the same value is saved and read back.
    const qint64 day = QDateTime(QDate(2021, 3, 14), QTime(12, 0)).toMSecsSinceEpoch();
    const struct {
        const models::ItemKind* kind;
        data::Record fields;
    } cases[] = {
        {&models::firearmKind(), {{"make", "Colt"}, {"model", "Python"}, {"purchaseDate", day}, {"purchasePriceCents", 125000},
                                  {"roundCount", 1500}, {"lastCleanedDate", day}, {"archived", true}, {"notes", "Line one\nline two"}}},
        {&models::accessoryKind(), {{"category", "Optic"}, {"name", "Scope"}, {"quantity", 2}, {"purchaseDate", day}}},
    };
    for (const auto& c : cases) {
        const QString id = save(*c.kind, c.fields);
        // Each round opens a picker for one kind only. The tap picks at once because selecting was
        // not started, so the button caption can be empty.
        auto* screen = new ItemPickerScreen(QStringLiteral("Choose"), {c.kind}, [](int) { return QString(); });
        result = navigator.push(screen);
        ASSERT_TRUE(QTest::qWaitFor([&] { return screen->isLoaded(); }, 5000));
        click(screen, QStringLiteral("pick-") + c.kind->id() + QLatin1Char('-') + id);
        const QList<PickedItem> chosen = picked();
        ASSERT_EQ(chosen.size(), 1);
        // Read again from the repository instead of compared with the fields saved above, so
        // columns that the save filled in or left blank take part in the comparison.
        const data::Record read = await(c.kind->repo(*state->db()).getOne(id)).value();
        EXPECT_EQ(chosen[0].record, read) << qPrintable(c.kind->id());
        EXPECT_EQ(chosen[0].record.keys(), read.keys());
    }
}

// The picker keeps what it shows, not the records: a chosen item is read when it is chosen, so
// an edit made while the picker was open is in it, and an item deleted meanwhile is left out.
TEST_F(ItemPickerScreenTest, chosenItemsAreReadAsTheyAreWhenChosen)
{
    const QString a = save(models::firearmKind(), {{"make", "Aa"}, {"model", "1"}});
    const QString b = save(models::firearmKind(), {{"make", "Bb"}, {"model", "2"}});
    const data::SyncRepository repo = models::firearmKind().repo(*state->db());
    auto* screen = openPicker();
    // Both changes happen after the picker has loaded and before anything is ticked, so its rows
    // are now out of date.
    await(repo.save(data::Record{{"id", a}, {"make", "Aa"}, {"model", "1"}, {"notes", "Edited"}}));
    await(repo.softDelete(b));
    screen->findChild<QPushButton*>(QStringLiteral("picker-select"))->click();
    // The deleted record still has its row, as the rows date from loading, and can be ticked. Two
    // ticks therefore lead to one item, and the missing record neither fails the choice nor leaves
    // a gap in the list.
    click(screen, QStringLiteral("pick-firearm-") + b);
    click(screen, QStringLiteral("pick-firearm-") + a);
    screen->findChild<QPushButton*>(QStringLiteral("picker-done"))->click();
    const QList<PickedItem> chosen = picked();
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0].record.value(QStringLiteral("id")).toString(), a);
    EXPECT_EQ(chosen[0].record.value(QStringLiteral("notes")).toString(), QStringLiteral("Edited"));
}

// Opened from a control of the page below, as the administration tab's entries open it, the
// picker takes the keyboard in its search: typing filters at once, and Enter twice (to the rows,
// then on the first) picks the first match.
TEST_F(ItemPickerScreenTest, theKeyboardStartsInTheSearch)
{
    const QString colt = save(models::firearmKind(), {{"make", "Colt"}, {"model", "Python"}});
    save(models::firearmKind(), {{"make", "Ruger"}, {"model", "Mk IV"}});
    auto* entry = new QPushButton(QStringLiteral("Item Sheet"), navigator.firstPage());
    entry->show();
    // Keyboard focus is only meaningful in an active window; without this wait focusWidget() could
    // be null.
    ASSERT_TRUE(QTest::qWaitForWindowActive(&navigator));
    // Puts the focus on the page below, so the picker has to take it over and cannot pass by
    // finding it unclaimed.
    entry->setFocus();
    auto* screen = openPicker();
    ASSERT_EQ(QApplication::focusWidget(), screen->findChild<QLineEdit*>(QStringLiteral("picker-search")));
    QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("colt"));
    EXPECT_EQ(shown(screen), (QStringList{"#Firearms", QStringLiteral("pick-firearm-") + colt}));
    // Outside a selection, Enter in the search moves to the rows and picks nothing yet. The second
    // Enter picks the first record although the test never sets a current row and a heading stands
    // above it.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    ASSERT_EQ(QApplication::focusWidget(), list(screen));
    QTest::keyClick(list(screen), Qt::Key_Return);
    const QList<PickedItem> chosen = picked();
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0].record.value(QStringLiteral("id")).toString(), colt);
}

// From the rows, Space ticks and unticks the current row (starting to select with it when not
// selecting), Escape ends the selection before it leaves, and Enter in the search finishes.
TEST_F(ItemPickerScreenTest, spaceTicksTheCurrentRowAndEscapeEndsTheSelection)
{
    const QString a = save(models::firearmKind(), {{"make", "Aa"}, {"model", "1"}});
    const QString b = save(models::firearmKind(), {{"make", "Bb"}, {"model", "2"}});
    const QString f = QStringLiteral("pick-firearm-");
    auto* screen = openPicker();
    QListView* view = list(screen);
    auto* search = screen->findChild<QLineEdit*>(QStringLiteral("picker-search"));
    view->setFocus();
    view->setCurrentIndex(row(screen, f + b));
    QTest::keyClick(view, Qt::Key_Space);
    EXPECT_TRUE(screen->isSelecting());
    EXPECT_EQ(title(screen), QStringLiteral("1 selected"));
    EXPECT_EQ(tick(screen, f + b).toInt(), int(Qt::Checked));
    view->setCurrentIndex(row(screen, f + a));
    // Starts from one ticked row, b, with a as the current row. The presses take a on, off and on
    // again, so the count goes 2, 1, 2 while b stays ticked.
    const struct {
        Qt::CheckState a;
        const char* title;
    } presses[] = {{Qt::Checked, "2 selected"}, {Qt::Unchecked, "1 selected"}, {Qt::Checked, "2 selected"}};
    for (const auto& after : presses) {
        QTest::keyClick(view, Qt::Key_Space);
        EXPECT_EQ(tick(screen, f + a).toInt(), int(after.a));
        EXPECT_EQ(title(screen), QString::fromLatin1(after.title));
    }

    QTest::keyClick(view, Qt::Key_Escape);
    // Escape ends the selection through the event loop, so the change is awaited and not expected
    // at once.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !screen->isSelecting(); }, 5000));
    EXPECT_EQ(navigator.currentPage(), screen);
    EXPECT_FALSE(tick(screen, f + a).isValid());

    // The current row is still a, so this starts a new selection holding a alone. The earlier tick
    // on b must be gone, or two items would come back.
    QTest::keyClick(view, Qt::Key_Space);
    search->setFocus();
    // While selecting, Enter in the search hands over the ticked rows, where otherwise it would
    // move the focus to the list.
    QTest::keyClick(search, Qt::Key_Return);
    const QList<PickedItem> chosen = picked();
    ASSERT_EQ(chosen.size(), 1);
    EXPECT_EQ(chosen[0].record.value(QStringLiteral("id")).toString(), a);
}

// A hold on a row, as long as the item list's, starts selecting with that row ticked, and its
// release picks nothing; while selecting, a double click ticks a row once.
TEST_F(ItemPickerScreenTest, aLongPressStartsSelectingWithItsRowAndADoubleClickIsOneTap)
{
    const QString a = save(models::firearmKind(), {{"make", "Aa"}, {"model", "1"}});
    const QString b = save(models::firearmKind(), {{"make", "Bb"}, {"model", "2"}});
    const QString f = QStringLiteral("pick-firearm-");
    auto* screen = openPicker();
    QListView* view = list(screen);
    const QPoint onA = view->visualRect(row(screen, f + a)).center();
    QTest::mousePress(view->viewport(), Qt::LeftButton, {}, onA);
    // Time is moved by hand through the scheduler, which pins the limit exactly: one millisecond
    // before holdTime nothing has happened, and the next one starts the selection.
    scheduler->advance(ui::RowPresses::holdTime - 1ms);
    EXPECT_FALSE(screen->isSelecting());
    scheduler->advance(1ms);
    EXPECT_TRUE(screen->isSelecting());
    EXPECT_EQ(tick(screen, f + a).toInt(), int(Qt::Checked));
    EXPECT_EQ(tick(screen, f + b).toInt(), int(Qt::Unchecked));
    QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, onA);
    // Lets anything queued by the release run first, so that a pick arriving late would be noticed
    // by the checks below.
    QCoreApplication::processEvents();
    EXPECT_FALSE(result.isFinished());
    EXPECT_EQ(navigator.currentPage(), screen);
    EXPECT_EQ(title(screen), QStringLiteral("1 selected"));
    EXPECT_EQ(tick(screen, f + a).toInt(), int(Qt::Checked));

    // If both halves of the double click counted, b would be ticked and unticked again and the
    // title would stay at 1. Counted once, it goes from 1 to 2 for b, and back to 1 when a is
    // unticked the same way.
    doubleClick(view, view->visualRect(row(screen, f + b)).center());
    EXPECT_EQ(tick(screen, f + b).toInt(), int(Qt::Checked));
    EXPECT_EQ(title(screen), QStringLiteral("2 selected"));
    doubleClick(view, onA);
    EXPECT_EQ(tick(screen, f + a).toInt(), int(Qt::Unchecked));
    EXPECT_EQ(title(screen), QStringLiteral("1 selected"));
}

// While selecting, assistive technology is told each row is a check box and whether it is ticked,
// and a change of the check state ticks the row as a tap does; headings are never checkable.
TEST_F(ItemPickerScreenTest, rowsAreCheckableForAssistiveTechnologyWhileSelecting)
{
    const QString a = save(models::firearmKind(), {{"make", "Aa"}, {"model", "1"}, {"archived", true}});
    const QString key = QStringLiteral("pick-firearm-") + a;
    auto* screen = openPicker();
    QAccessibleInterface* table = QAccessible::queryAccessibleInterface(list(screen));
    ASSERT_TRUE(table && table->tableInterface());
    const auto cell = [&](int at) { return table->tableInterface()->cellAt(at, 0); };
    // Position 0 is the heading, so the record is at 1. Starting to select keeps the rows in
    // place, which lets the same position be used before and after.
    const int at = row(screen, key).row();
    EXPECT_EQ(cell(at)->text(QAccessible::Name), QStringLiteral("Aa 1"));
    EXPECT_TRUE(cell(at)->text(QAccessible::Description).endsWith(QStringLiteral("Archived")));
    EXPECT_FALSE(cell(at)->state().checkable) << "a tap picks the row while not selecting";

    screen->findChild<QPushButton*>(QStringLiteral("picker-select"))->click();
    EXPECT_TRUE(cell(at)->state().checkable);
    EXPECT_FALSE(cell(at)->state().checked);
    EXPECT_FALSE(cell(0)->state().checkable) << "the heading";
    QAbstractItemModel* model = list(screen)->model();
    EXPECT_TRUE(model->flags(row(screen, key)) & Qt::ItemIsUserCheckable);
    // Changes the check state through the model, with no mouse or key involved. The title has to
    // follow as well, which shows that the change reached the screen's selection and not just the
    // row.
    EXPECT_TRUE(model->setData(row(screen, key), Qt::Checked, Qt::CheckStateRole));
    EXPECT_TRUE(cell(at)->state().checked);
    EXPECT_EQ(title(screen), QStringLiteral("1 selected"));
    EXPECT_FALSE(model->setData(model->index(0, 0), Qt::Checked, Qt::CheckStateRole));
}

// The pixels of two pictures of one size that differ by more than the smoothing of an edge drawn
// at another height does.
int pixelsApart(const QImage& a, const QImage& b)
{
    int apart = 0;
    for (int y = 0; y < a.height(); ++y)
        for (int x = 0; x < a.width(); ++x) {
            const QRgb p = a.pixel(x, y), q = b.pixel(x, y);
            // The largest difference among red, green and blue decides, and the comparison adds 1
            // or 0. A pixel whose green goes from 200 to 170 differs by 30 and is not counted; one
            // that goes to 160 differs by 40 and is.
            apart += std::max({std::abs(qRed(p) - qRed(q)), std::abs(qGreen(p) - qGreen(q)), std::abs(qBlue(p) - qBlue(q))}) > 32;
        }
    return apart;
}

// Each row leads with its kind's icon and trails with a chevron; while selecting, a check box
// leads and nothing trails.
TEST_F(ItemPickerScreenTest, rowsLeadWithTheKindsIconOrACheckBoxAndTrailWithTheChevron)
{
    // Drawn in the program's own style and theme, as it draws them, whatever an earlier test left.
    const AppliedTheme theme(ui::Brightness::light);
    const QString gun = QStringLiteral("pick-firearm-") + save(models::firearmKind(), {{"make", "Aa"}, {"model", "1"}});
    const QString sling = QStringLiteral("pick-accessory-") +
                          save(models::accessoryKind(), {{"category", "Sling"}, {"name", "Sling"}, {"make", "Magpul"}});
    auto* screen = openPicker();
    QListView* view = list(screen);
    const auto look = [&] {
        struct Look {
            QImage gunLeading, slingLeading, gunTrailing;
            int gunTrailingInk = 0;
        } made;
        // One picture of the viewport serves all the cut-outs, so both rows have to be in view at
        // the same time.
        const QImage shot = view->viewport()->grab().toImage();
        const QRect gunRow = view->visualRect(row(screen, gun));
        const QRect slingRow = view->visualRect(row(screen, sling));
        made.gunLeading = shot.copy(ui::PickerRowDelegate::leadingRect(gunRow));
        made.slingLeading = shot.copy(ui::PickerRowDelegate::leadingRect(slingRow));
        made.gunTrailing = shot.copy(ui::PickerRowDelegate::trailingRect(gunRow));
        // Takes a point just inside the row's corner as the plain background, so every trailing
        // pixel of another colour counts as ink. This needs the corner itself to stay free of
        // drawing.
        const QRgb background = shot.pixel(gunRow.topLeft() + QPoint(2, 2));
        for (int y = 0; y < made.gunTrailing.height(); ++y)
            for (int x = 0; x < made.gunTrailing.width(); ++x)
                made.gunTrailingInk += made.gunTrailing.pixel(x, y) != background;
        return made;
    };
    const auto plain = look();
    EXPECT_NE(plain.gunLeading, plain.slingLeading) << "each kind's own icon leads";
    EXPECT_GT(plain.gunTrailingInk, 20) << "the chevron trails";

    screen->findChild<QPushButton*>(QStringLiteral("picker-select"))->click();
    const auto selecting = look();
    // The two boxes are drawn at different heights, where edge smoothing may vary slightly, hence
    // the tolerant comparison here and the exact one for the icons.
    EXPECT_EQ(pixelsApart(selecting.gunLeading, selecting.slingLeading), 0) << "two unticked check boxes";
    EXPECT_NE(selecting.gunLeading, plain.gunLeading);
    EXPECT_EQ(selecting.gunTrailingInk, 0) << "no chevron while selecting";
}

// Every row, heading or record, is as high as the others, so that the list lays them out without
// asking for the size of each: searching or ticking asks for a row's size once at most, however
// many rows there are.
TEST_F(ItemPickerScreenTest, searchingAndTickingDoNotMeasureEveryRow)
{
    // Stands between the view and the picker's own delegate: drawing and sizes are passed on
    // unchanged, and each request for a size is counted. The counter is mutable because sizeHint
    // is const. The wrapped delegate is not owned and must outlive this one.
    class CountingDelegate : public QStyledItemDelegate {
    public:
        explicit CountingDelegate(QAbstractItemDelegate* drawn) : drawn_(drawn) {}
        void paint(QPainter* painter, const QStyleOptionViewItem& option, const QModelIndex& index) const override
        {
            drawn_->paint(painter, option, index);
        }
        QSize sizeHint(const QStyleOptionViewItem& option, const QModelIndex& index) const override
        {
            ++measured;
            return drawn_->sizeHint(option, index);
        }
        mutable int measured = 0;

    private:
        QAbstractItemDelegate* drawn_;
    };
    for (int i = 0; i < 40; ++i)
        save(models::firearmKind(), {{"make", "Make"}, {"model", QStringLiteral("%1").arg(i)}});
    save(models::accessoryKind(), {{"category", "Sling"}, {"name", "Sling"}, {"make", "Make"}});
    auto* screen = openPicker();
    QListView* view = list(screen);
    CountingDelegate counting(view->itemDelegate());
    view->setItemDelegate(&counting);
    auto* search = screen->findChild<QLineEdit*>(QStringLiteral("picker-search"));
    search->setText(QStringLiteral("make"));
    // The view puts off its layout until events are processed, and painting follows at once with
    // repaint, so any measuring is done before the count is read.
    QCoreApplication::processEvents();
    view->viewport()->repaint();
    // Forty firearms, one accessory and two headings. "make" occurs in every record, so the query
    // leaves the list at full length, where measuring each row would show up as 43.
    ASSERT_EQ(view->model()->rowCount(), 43);
    EXPECT_LE(counting.measured, 1) << "a new query";
    counting.measured = 0;
    screen->findChild<QPushButton*>(QStringLiteral("picker-select"))->click();
    QCoreApplication::processEvents();
    view->viewport()->repaint();
    EXPECT_LE(counting.measured, 1) << "starting to select";
    counting.measured = 0;
    // Row 42 is the last one, the accessory, so the click also scrolls through the whole list
    // without measuring it.
    click(screen, view->model()->index(42, 0).data(ItemPickerScreen::keyRole).toString());
    QCoreApplication::processEvents();
    view->viewport()->repaint();
    EXPECT_EQ(title(screen), QStringLiteral("1 selected"));
    EXPECT_LE(counting.measured, 1) << "a tick";
    // The view outlives this local delegate and does not own it, so it has to let go before the
    // delegate is destroyed.
    view->setItemDelegate(nullptr);
}

TEST_F(ItemPickerScreenTest, selectionKeepsItsOrderAndBackEndsSelectingFirst)
{
    const QString a = save(models::firearmKind(), {{"make", "Aa"}, {"model", "1"}});
    const QString b = save(models::firearmKind(), {{"make", "Bb"}, {"model", "2"}});
    const QString c = save(models::firearmKind(), {{"make", "Cc"}, {"model", "3"}});
    auto* screen = openPicker();
    auto* done = screen->findChild<QPushButton*>(QStringLiteral("picker-done"));
    screen->findChild<QPushButton*>(QStringLiteral("picker-select"))->click();
    EXPECT_TRUE(screen->isSelecting());
    EXPECT_FALSE(done->isEnabled());
    const QString f = QStringLiteral("pick-firearm-");
    // Ticked in an order that differs from the list's a, b, c, so a result in list order would be
    // recognised.
    for (const QString& id : {c, a, b})
        click(screen, f + id);
    click(screen, f + a); // untick, then tick again: it goes last
    auto* search = screen->findChild<QLineEdit*>(QStringLiteral("picker-search"));
    search->setText(QStringLiteral("Bb"));
    // The query hides c, yet the caption still counts it: ticks belong to the selection and not to
    // the rows shown.
    EXPECT_EQ(done->text(), QStringLiteral("Create sheets (2)"));
    search->setText(QString());
    click(screen, f + a);
    EXPECT_EQ(row(screen, f + a).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_EQ(done->text(), QStringLiteral("Create sheets (3)"));

    // Back ends the selection, keeps the query and the page.
    search->setText(QStringLiteral("c"));
    await(navigator.maybePop());
    EXPECT_FALSE(screen->isSelecting());
    EXPECT_EQ(navigator.currentPage(), screen);
    EXPECT_EQ(search->text(), QStringLiteral("c"));
    screen->findChild<QPushButton*>(QStringLiteral("picker-select"))->click();
    EXPECT_EQ(done->text(), QStringLiteral("Create sheets (0)")) << "a new selection starts empty";
    // With the query "c" still in place, the rows of a and b would not be there to click.
    search->setText(QString());
    for (const QString& id : {c, a, b})
        click(screen, f + id);
    done->click();
    QStringList ids;
    for (const PickedItem& item : picked())
        ids << item.record.value(QStringLiteral("id")).toString();
    EXPECT_EQ(ids, (QStringList{c, a, b}));
}

// Ticking a row or starting to select redraws the rows where they are: the list keeps its rows,
// its place and its current row; a new query takes away the rows it does not match, and the
// current row stays on its record.
TEST_F(ItemPickerScreenTest, tickingRowsRedrawsThemInPlace)
{
    QStringList keys;
    for (int i = 0; i < 80; ++i)
        keys << QStringLiteral("pick-firearm-") +
                    save(models::firearmKind(), {{"make", "Make"}, {"model", QStringLiteral("%1").arg(i, 2, 10, QChar('0'))}});
    auto* screen = openPicker();
    QListView* view = list(screen);
    view->scrollTo(row(screen, keys[30]), QAbstractItemView::PositionAtTop);
    view->setCurrentIndex(row(screen, keys[30]));
    const int scroll = view->verticalScrollBar()->value();
    // A list that is not scrolled could not show a jump back to the top, so the check further down
    // would prove nothing.
    ASSERT_GT(scroll, 0);
    QSignalSpy reset(view->model(), &QAbstractItemModel::modelReset);
    QSignalSpy removed(view->model(), &QAbstractItemModel::rowsRemoved);
    screen->findChild<QPushButton*>(QStringLiteral("picker-select"))->click();
    // The row is already in view, so the helper's own scrolling does not move the list and the
    // later comparison stays fair.
    click(screen, keys[30]);
    EXPECT_EQ(row(screen, keys[30]).data(Qt::CheckStateRole).toInt(), int(Qt::Checked));
    EXPECT_EQ(row(screen, keys[31]).data(Qt::CheckStateRole).toInt(), int(Qt::Unchecked));
    EXPECT_EQ(reset.count() + removed.count(), 0);
    EXPECT_EQ(view->verticalScrollBar()->value(), scroll);
    EXPECT_EQ(view->currentIndex().data(ItemPickerScreen::keyRole).toString(), keys[30]);
    auto* search = screen->findChild<QLineEdit*>(QStringLiteral("picker-search"));
    search->setText(QStringLiteral("make 3"));
    // The titles with a 3 are the ten from 30 to 39 and the seven 03, 13, 23, 43, 53, 63 and 73.
    EXPECT_EQ(shown(screen).size(), 18) << "a heading and the seventeen rows with a 3";
    EXPECT_EQ(reset.count(), 0) << "a new query announces the rows that go, not a new list";
    EXPECT_GT(removed.count(), 0);
    // The record "30" moves from row 31 to row 4, behind the heading, 03, 13 and 23, so a current
    // row kept by its number would now be on another record.
    EXPECT_EQ(view->currentIndex().data(ItemPickerScreen::keyRole).toString(), keys[30])
        << "the current row stays on its record";
}

TEST_F(ItemPickerScreenTest, backWhileNotSelectingLeavesWithoutAResult)
{
    auto* screen = openPicker();
    QTest::keyClick(screen->findChild<QLineEdit*>(QStringLiteral("picker-search")), Qt::Key_Escape);
    ASSERT_TRUE(QTest::qWaitFor([&] { return result.isFinished(); }, 5000));
    // Leaving finishes the future with an invalid value. It is read directly because picked()
    // would turn that into an empty list and hide the difference.
    EXPECT_FALSE(result.result().isValid());
}

} // namespace
