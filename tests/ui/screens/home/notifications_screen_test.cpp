#include "app/ui/screens/home/notifications_screen.h"

#include "app/data/tables/cleaning_logs.h"
#include "app/services/cleaning_service.h"
#include "app/ui/screens/home/attention_list_model.h"
#include "app/ui/screens/home/attention_row_delegate.h"
#include "app/ui/screens/home/home_destinations.h"
#include "support/collection_fixture.h"
#include "support/many_firearms.h"
#include "support/painted_lines.h"
#include "support/ui_gap_watch.h"
#include "ui/screens/home/home_fixture.h"

#include <QAbstractButton>
#include <QAccessible>
#include <QLabel>
#include <QListView>
#include <QMouseEvent>
#include <QPointer>
#include <QPushButton>
#include <QScrollBar>
#include <QToolTip>

namespace {

class NotificationsScreenTest : public HomeFixture {
public:
    ui::NotificationsScreen* screen() const { return find<ui::NotificationsScreen>(QStringLiteral("notifications-screen")); }
    // The texts of the card's labels and of the list's painted rows.
    QStringList texts() const
    {
        QStringList out;
        for (QLabel* label : screen()->findChildren<QLabel*>())
            if (!label->text().isEmpty() && !label->isHidden())
                out << label->text();
        const QAbstractItemModel* rows = screen()->listView()->model();
        for (int row = 0; row < rows->rowCount(); ++row)
            for (const int role : {int(Qt::DisplayRole), int(ui::AttentionListModel::subtitleRole)})
                if (const QString text = rows->index(row, 0).data(role).toString(); !text.isEmpty())
                    out << text;
        return out;
    }
    // Shows the tab, as a person clicks it: its rows' buttons are made while it is in view.
    void showTab()
    {
        home->selectTab(1);
        QApplication::processEvents();
    }
    // The "Mark cleaned" buttons there are.
    QList<QPushButton*> markButtons() const
    {
        QList<QPushButton*> out;
        for (QPushButton* button : screen()->findChildren<QPushButton*>())
            if (button->objectName().startsWith(QStringLiteral("mark-cleaned-")))
                out << button;
        return out;
    }
    // The item's "Mark cleaned" button once its row is laid out in view: the rows of a delivery are
    // grouped and measured on workers, after the badge has counted it.
    QPushButton* awaitMarkButton(const QString& id) const
    {
        QPushButton* mark = nullptr;
        const bool shown = QTest::qWaitFor([&] { return (mark = screen()->findChild<QPushButton*>(QStringLiteral("mark-cleaned-") + id)); }, 10000);
        return shown ? mark : nullptr;
    }
    bool shows(const QString& text) const { return texts().contains(text); }
    // Whether the item's page opened over the tab; it is closed again.
    bool openedTheItemsPage()
    {
        const bool opened = QTest::qWaitFor([&] { return navigator->depth() == 2; }, 5000) &&
                            QString::fromLatin1(navigator->currentPage()->metaObject()->className()) == u"ui::ItemDetailScreen";
        navigator->popToFirst();
        QTest::qWait(200);
        return opened;
    }
    static std::string focusedName()
    {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : std::string();
    }
    QString badge() const { return find<ui::HomeDestinations>(QStringLiteral("home-destinations"))->badgeText(); }
    bool awaitBadge(const QString& text)
    {
        return QTest::qWaitFor([&] { return badge() == text; }, 10000);
    }
    // A firearm last cleaned the given days ago (none: never), every interval days.
    QString firearm(const QString& model, std::optional<int> cleanedDaysAgo, int interval, std::optional<int> usedDaysAgo = {})
    {
        data::Record record{{QStringLiteral("make"), QStringLiteral("Colt")}, {QStringLiteral("model"), model},
                            {QStringLiteral("cleaningIntervalDays"), qint64(interval)}};
        const QDateTime noon(scheduler->now.date(), QTime(12, 0));
        if (cleanedDaysAgo)
            record.set(QStringLiteral("lastCleanedDate"), qint64(noon.addDays(-*cleanedDaysAgo).toMSecsSinceEpoch()));
        if (usedDaysAgo)
            record.set(QStringLiteral("lastUsedDate"), qint64(noon.addDays(-*usedDaysAgo).toMSecsSinceEpoch()));
        return save(models::firearmKind(), record);
    }
    // A Colt Python, a title that repeats, with its serial number, cleaned the given days ago
    // every 30 days.
    QString python(const QString& serial, int cleanedDaysAgo)
    {
        const QDateTime noon(scheduler->now.date(), QTime(12, 0));
        return save(models::firearmKind(),
                    data::Record{{QStringLiteral("make"), QStringLiteral("Colt")}, {QStringLiteral("model"), QStringLiteral("Python")},
                                 {QStringLiteral("serialNumber"), serial}, {QStringLiteral("cleaningIntervalDays"), qint64(30)},
                                 {QStringLiteral("lastCleanedDate"), qint64(noon.addDays(-cleanedDaysAgo).toMSecsSinceEpoch())}});
    }
    // Firearms without a cleaning date, written in one transaction; then one more saved as the
    // program saves, which the live lists hear. Gives the number of rows the tab then lists.
    int neverCleaned(int count)
    {
        saveManyFirearms(state.db(), count);
        firearm(QStringLiteral("99999"), std::nullopt, 30);
        // The due and low-ammo headers with their notes, the never header, and the items.
        return count + 1 + 5;
    }
    bool awaitRows(int rows)
    {
        return QTest::qWaitFor([&] { return screen()->listView()->model()->rowCount() == rows; }, 60000);
    }
    // The buttons shown on the rows that stick out of the list's width.
    QStringList buttonsOutOfView() const
    {
        QStringList out;
        const QWidget* viewport = screen()->listView()->viewport();
        for (QAbstractButton* button : screen()->findChildren<QAbstractButton*>()) {
            if (!button->isVisible() || !viewport->isAncestorOf(button))
                continue;
            const int left = button->mapTo(viewport, QPoint(0, 0)).x();
            if (left < 0 || left + button->width() > viewport->width())
                out << button->objectName();
        }
        return out;
    }
    QString lot(const QString& caliber, std::optional<qint64> quantity, std::optional<qint64> alert)
    {
        data::Record record{{QStringLiteral("caliber"), caliber}, {QStringLiteral("brand"), QStringLiteral("Acme")}};
        if (quantity)
            record.set(QStringLiteral("quantity"), *quantity);
        if (alert)
            record.set(QStringLiteral("lowStockThreshold"), *alert);
        return save(models::ammoKind(), record);
    }
    // That many lots of 0 rounds at an alert of 0, written in one transaction.
    void emptyLots(int count)
    {
        const data::SharedDatabase database = state.db();
        await(database->run([database, count](data::Connection& connection) {
            data::Transaction transaction(connection);
            const data::SyncRepository lots = models::ammoKind().repo(*database);
            for (int i = 0; i < count; ++i)
                lots.saveOn(connection, data::Record{{QStringLiteral("caliber"), QStringLiteral("9mm")},
                                                     {QStringLiteral("brand"), QStringLiteral("Acme")},
                                                     {QStringLiteral("quantity"), qint64(0)},
                                                     {QStringLiteral("lowStockThreshold"), qint64(0)}});
            transaction.commit();
        }));
    }
};

TEST_F(NotificationsScreenTest, anEmptyCollectionShowsTheEmptyRowsAndNoBadge)
{
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen()->hasPair(); }, 10000));
    EXPECT_TRUE(shows(QStringLiteral("Cleaning reminders are off")));
    EXPECT_TRUE(shows(QStringLiteral(
        "This list still works. Turn reminders on to also get a notification on this computer when something is due.")));
    EXPECT_TRUE(shows(QStringLiteral("Due for cleaning")));
    EXPECT_TRUE(shows(QStringLiteral("Nothing is due. Nice work.")));
    EXPECT_TRUE(shows(QStringLiteral("No ammo is below its low-stock alert.")));
    EXPECT_FALSE(shows(QStringLiteral("Due in the next 3 days")));
    EXPECT_FALSE(shows(QStringLiteral("No cleaning date recorded")));
    EXPECT_EQ(badge(), QString());
}

TEST_F(NotificationsScreenTest, theBadgeCountsDueItemsAndLowLots)
{
    struct Case {
        const char* name;
        std::function<void(NotificationsScreenTest&)> add;
        const char* badge;
    };
    const Case cases[] = {
        {"a firearm a day overdue", [](auto& t) { t.firearm(QStringLiteral("A"), 31, 30); }, "1"},
        {"one due soon does not count", [](auto& t) { t.firearm(QStringLiteral("B"), 28, 30); }, "1"},
        {"never cleaned does not count", [](auto& t) { t.firearm(QStringLiteral("C"), std::nullopt, 30); }, "1"},
        {"used after its cleaning counts", [](auto& t) { t.firearm(QStringLiteral("D"), 5, 0, 2); }, "2"},
        {"a lot at its alert counts", [](auto& t) { t.lot(QStringLiteral("9mm"), 100, 100); }, "3"},
        {"a lot of 0 with an alert of 0 counts", [](auto& t) { t.lot(QStringLiteral(".22"), 0, 0); }, "4"},
        {"a lot without an alert never counts", [](auto& t) { t.lot(QStringLiteral(".308"), 0, std::nullopt); }, "4"},
        {"a lot above its alert does not count", [](auto& t) { t.lot(QStringLiteral("12ga"), 50, 10); }, "4"},
        // A case that does not count passes at once; the next one that counts shows it was right.
        {"one more low lot", [](auto& t) { t.lot(QStringLiteral("20ga"), 1, 1); }, "5"},
        // The count in plain digits, without a thousands separator.
        {"1,229 more low lots", [](auto& t) { t.emptyLots(1229); }, "1234"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        c.add(*this);
        EXPECT_TRUE(awaitBadge(QString::fromUtf8(c.badge))) << badge().toStdString();
    }
    EXPECT_TRUE(shows(QStringLiteral("Due in the next 3 days")));
    EXPECT_TRUE(shows(QStringLiteral("No cleaning date recorded")));
    EXPECT_TRUE(shows(QStringLiteral("Low ammo")));
}

TEST_F(NotificationsScreenTest, markCleanedRecordsOneCleaningAndTheBadgeDrops)
{
    const QString id = firearm(QStringLiteral("A"), 40, 30);
    ASSERT_TRUE(awaitBadge(QStringLiteral("1")));
    showTab();
    auto* mark = awaitMarkButton(id);
    ASSERT_NE(mark, nullptr);
    // Two quick presses record one cleaning.
    mark->click();
    if (auto* again = screen()->findChild<QPushButton*>(QStringLiteral("mark-cleaned-") + id); again && again->isEnabled())
        again->click();
    ASSERT_TRUE(awaitBadge(QString()));
    auto history = state.cleaning().watchHistory(models::firearmKind().id(), id);
    EXPECT_EQ(waitUntil(*history, [](const auto& logs) { return !logs.empty(); }).size(), 1u);
    EXPECT_TRUE(QTest::qWaitFor([&] { return shows(QStringLiteral("Nothing is due. Nice work.")); }, 5000));
}

// The tab and the cleaning reminders follow the one cleaning watch of the default interval, so a
// save is read once for both: the tab lists the entries of that watch's read.
TEST_F(NotificationsScreenTest, theTabAndTheRemindersShareOneCleaningRead)
{
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen()->hasPair(); }, 10000));
    const std::shared_ptr<services::CleaningWatch> shared = state.cleaning().watchAll(state.defaultCleaningDays());
    EXPECT_EQ(shared.use_count(), 3) << "held by the tab, the reminders and this test";
    firearm(QStringLiteral("Overdue"), 40, 30);
    ASSERT_TRUE(awaitBadge(QStringLiteral("1")));
    EXPECT_TRUE(QTest::qWaitFor(
        [&] {
            const auto& shown = screen()->model()->list();
            return shared->value()->size() == 1 && shown && shown->pair.entries == shared->value();
        },
        10000));
}

TEST_F(NotificationsScreenTest, thousandsWithoutACleaningDate_areListedInTitleOrderWithButtonsOnTheRowsInView)
{
    const int items = inputSizedForThisBuild(4000);
    ASSERT_TRUE(awaitRows(neverCleaned(items)));
    showTab();
    EXPECT_TRUE(shows(QStringLiteral("No cleaning date recorded")));
    EXPECT_TRUE(shows(QStringLiteral("These are never reminded about until a date is set.")));
    EXPECT_TRUE(shows(QStringLiteral("Firearm • No cleaning date recorded • Every 30 days")));
    const QAbstractItemModel* rows = screen()->listView()->model();
    const auto titleAt = [rows](int row) { return rows->index(row, 0).data().toString(); };
    // Due header, its note, the never header; the items by title; the low-ammo header and note.
    EXPECT_EQ(titleAt(3), QStringLiteral("Colt 99999"));
    EXPECT_EQ(titleAt(4), QStringLiteral("Make 00000"));
    EXPECT_EQ(titleAt(rows->rowCount() - 3), QStringLiteral("Make %1").arg(items - 1, 5, 10, QLatin1Char('0')));

    const int inView = screen()->listView()->viewport()->height() / 64 + 2;
    const QList<QPushButton*> shown = markButtons();
    EXPECT_GT(shown.size(), 0);
    EXPECT_LE(shown.size(), inView);
    for (QPushButton* button : shown)
        EXPECT_EQ(button->text(), QStringLiteral("Mark cleaned"));

    // At the end of the list the last items have their buttons, the first ones none.
    QScrollBar* bar = screen()->listView()->verticalScrollBar();
    bar->setValue(bar->maximum());
    QApplication::processEvents();
    const QString lastId = rows->index(rows->rowCount() - 3, 0).data(ui::AttentionListModel::idRole).toString();
    const QString firstId = rows->index(3, 0).data(ui::AttentionListModel::idRole).toString();
    EXPECT_NE(screen()->findChild<QPushButton*>(QStringLiteral("mark-cleaned-") + lastId), nullptr);
    EXPECT_EQ(screen()->findChild<QPushButton*>(QStringLiteral("mark-cleaned-") + firstId), nullptr);
    EXPECT_LE(markButtons().size(), inView);
}

TEST_F(NotificationsScreenTest, aSaveAmongThousandsShowsWithoutHoldingUpTheWindow)
{
    const int rows = neverCleaned(inputSizedForThisBuild(4000));
    ASSERT_TRUE(awaitRows(rows));
    showTab();
    const UiGapWatch gaps;
    firearm(QStringLiteral("Overdue"), 40, 30);
    ASSERT_TRUE(awaitBadge(QStringLiteral("1")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shows(QStringLiteral("Colt Overdue")); }, 10000));
    EXPECT_LT(gaps.longestOwnMs(), kBlockedEventLoopMs);
    EXPECT_FALSE(shows(QStringLiteral("Nothing is due. Nice work.")));
}

TEST_F(NotificationsScreenTest, theFirstShowOfThousandsOfRowsTakesTheirHeightsAtItsWidthWithoutHoldingUpTheWindow)
{
    // Listed while the tab is hidden, at the width it had then: shown, the rows take their heights
    // at the tab's width, measured on a worker and handed to the rows already listed.
    const int rows = neverCleaned(inputSizedForThisBuild(30000));
    ASSERT_TRUE(awaitRows(rows));
    const int hiddenWidth = screen()->model()->measuredWidth();
    const UiGapWatch gaps;
    showTab();
    const QListView* list = screen()->listView();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen()->model()->measuredWidth() == list->viewport()->width(); }, 10000));
    QApplication::processEvents();
    EXPECT_LT(gaps.longestOwnMs(), kBlockedEventLoopMs);
    ASSERT_NE(hiddenWidth, list->viewport()->width());

    // Each row is as high as its second line wrapped at the width shown.
    const QString line = QStringLiteral("Firearm • No cleaning date recorded • Every 30 days");
    const int wrapped = ui::AttentionRowDelegate::measure({ui::WrappedText{ui::WrapBox::cleaningSubtitle, line}},
                                                          list->font(), list->viewport()->width())
                            .heights.front();
    const QModelIndex first = list->model()->index(3, 0);
    EXPECT_EQ(first.data(ui::AttentionListModel::subtitleRole).toString(), line);
    EXPECT_EQ(first.data(ui::AttentionListModel::wrappedHeightRole).toInt(), wrapped);
    EXPECT_EQ(list->visualRect(first).height(), ui::AttentionRowDelegate::heightOf(ui::AttentionRow::Kind::cleaning, wrapped));
}

// Rows whose titles repeat carry the line that tells their items apart (a serial number in a
// fixed-width face), as the other lists do, and are as much higher; a row whose title is its own
// carries none, also when its item is listed twice (due and never cleaned).
TEST_F(NotificationsScreenTest, rowsThatShareATitleAreToldApartByTheirSerials)
{
    const auto lotNumbered = [&](const QString& number) {
        return save(models::ammoKind(),
                    data::Record{{QStringLiteral("caliber"), QStringLiteral("9mm")}, {QStringLiteral("brand"), QStringLiteral("Acme")},
                                 {QStringLiteral("lotNumber"), number}, {QStringLiteral("quantity"), qint64(10)},
                                 {QStringLiteral("lowStockThreshold"), qint64(20)}});
    };
    const QString due = python(QStringLiteral("PY-1001"), 40);
    const QString soon = python(QStringLiteral("PY-2002"), 28);
    const QString twice = firearm(QStringLiteral("Anaconda"), std::nullopt, 30, 2);
    const QString lot1 = lotNumbered(QStringLiteral("L-1"));
    const QString lot2 = lotNumbered(QStringLiteral("L-2"));
    ASSERT_TRUE(awaitBadge(QStringLiteral("4")));
    showTab();
    const QListView* list = screen()->listView();
    const QAbstractItemModel* rows = list->model();
    ASSERT_TRUE(QTest::qWaitFor([&] { return screen()->model()->measuredWidth() == list->viewport()->width(); }, 10000));
    const struct {
        QString id;
        const char* line;
        bool fixedPitch;
    } cases[] = {
        {due, "Serial number: PY-1001", true},
        {soon, "Serial number: PY-2002", true},
        {twice, "", false},
        {lot1, "Lot number: L-1", false},
        {lot2, "Lot number: L-2", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.line);
        int found = 0;
        for (int row = 0; row < rows->rowCount(); ++row) {
            const QModelIndex index = rows->index(row, 0);
            if (index.data(ui::AttentionListModel::idRole).toString() != c.id)
                continue;
            ++found;
            EXPECT_EQ(index.data(ui::AttentionListModel::tellApartRole).toString(), QString::fromLatin1(c.line));
            EXPECT_EQ(index.data(ui::AttentionListModel::fixedPitchRole).toBool(), c.fixedPitch);
            const auto kind = ui::AttentionRow::Kind(index.data(ui::AttentionListModel::kindRole).toInt());
            EXPECT_EQ(list->visualRect(index).height(),
                      ui::AttentionRowDelegate::heightOf(kind, index.data(ui::AttentionListModel::wrappedHeightRole).toInt(),
                                                         *c.line != 0));
            if (*c.line) {
                EXPECT_TRUE(index.data(Qt::AccessibleDescriptionRole).toString().startsWith(QString::fromLatin1(c.line) + u'\n'));
            }
        }
        EXPECT_EQ(found, c.id == twice ? 2 : 1);
    }
}

// The line that tells look-alike rows apart keeps their serial numbers whole, in a wide window
// and in one 420 px wide, where what is cut short is the field's name before them.
TEST_F(NotificationsScreenTest, theLineThatTellsLookAlikeRowsApartKeepsTheSerialWholeAtANarrowWindow)
{
    const QStringList serials{QStringLiteral("KU00417731"), QStringLiteral("KU00417982")};
    const QStringList ids{python(serials[0], 40), python(serials[1], 45)};
    ASSERT_TRUE(awaitBadge(QStringLiteral("2")));
    showTab();
    QListView* list = screen()->listView();
    for (const int width : {1280, 420}) {
        SCOPED_TRACE(width);
        navigator->resize(width, 720);
        for (int i = 0; i < ids.size(); ++i) {
            const QString id = QStringLiteral("Due for cleaning/cleaning:") + ids[i];
            // The line painted under the title, once the rows are laid out for the width.
            QString line;
            const bool shown = QTest::qWaitFor(
                [&] {
                    const QModelIndex row = screen()->model()->index(screen()->model()->indexOfId(id));
                    list->scrollTo(row);
                    const QStringList painted = paintedLines(list->viewport(), list->visualRect(row));
                    const auto found = std::find_if(painted.begin(), painted.end(),
                                                    [](const QString& text) { return text.startsWith(QStringLiteral("Seri")); });
                    line = found == painted.end() ? QString() : *found;
                    return width == 1280 ? line == QStringLiteral("Serial number: ") + serials[i]
                                         : line.endsWith(QStringLiteral("\u2026: ") + serials[i]);
                },
                5000);
            EXPECT_TRUE(shown) << line.toStdString();
        }
    }
}

TEST_F(NotificationsScreenTest, openShowsTheItemsPage)
{
    const QString id = firearm(QStringLiteral("A"), 40, 30);
    ASSERT_TRUE(awaitBadge(QStringLiteral("1")));
    showTab();
    auto* open = screen()->findChild<QAbstractButton*>(QStringLiteral("open-") + id);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(open->toolTip(), QStringLiteral("Open"));
    open->click();
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigator->depth() == 2; }, 5000));
    EXPECT_STREQ(navigator->currentPage()->metaObject()->className(), "ui::ItemDetailScreen");
    navigator->popToFirst();
    QTest::qWait(200);
}

TEST_F(NotificationsScreenTest, aChangedDefaultIntervalCountsAgain)
{
    firearm(QStringLiteral("A"), 40, 0);
    // An interval of 0 is the item's own "off"; a missing one takes the default.
    data::Record record{{QStringLiteral("make"), QStringLiteral("Colt")}, {QStringLiteral("model"), QStringLiteral("B")},
                        {QStringLiteral("lastCleanedDate"), qint64(QDateTime(scheduler->now.date().addDays(-40), QTime(12, 0)).toMSecsSinceEpoch())}};
    save(models::firearmKind(), record);
    ASSERT_TRUE(awaitBadge(QStringLiteral("1")));
    await(state.setDefaultCleaningDays(60));
    EXPECT_TRUE(awaitBadge(QString()));
}

TEST_F(NotificationsScreenTest, theRowButtonsFollowTheWindowMadeNarrowerInOneStepOrMany)
{
    const QString first = firearm(QStringLiteral("A"), 40, 30);
    firearm(QStringLiteral("B"), 28, 30);
    // Besides the never-cleaned rows: A under the due header (in place of its note), B under its own.
    ASSERT_TRUE(awaitRows(neverCleaned(30) + 2));
    showTab();
    const std::pair<const char*, std::vector<int>> cases[] = {
        {"un-maximised to 1000 px", {1000}},
        {"to 420 px at once", {420}},
        {"dragged narrower", {1200, 1100, 900, 700, 520, 420}},
    };
    for (const auto& [name, widths] : cases) {
        SCOPED_TRACE(name);
        navigator->resize(1280, 720);
        QApplication::processEvents();
        for (const int width : widths) {
            navigator->resize(width, 720);
            QApplication::processEvents();
        }
        ASSERT_NE(screen()->findChild<QPushButton*>(QStringLiteral("mark-cleaned-") + first), nullptr);
        EXPECT_EQ(buttonsOutOfView().join(u' ').toStdString(), "");
        // Rows made taller for the new width keep their buttons in view too.
        QTest::qWait(100);
        EXPECT_EQ(buttonsOutOfView().join(u' ').toStdString(), "");
        EXPECT_FALSE(markButtons().isEmpty());
    }
}

TEST_F(NotificationsScreenTest, theSecondLineWrapsWholeAtANarrowWindowAndIsTheRowsDescription)
{
    const QString id = firearm(QStringLiteral("A"), 40, 30);
    ASSERT_TRUE(awaitBadge(QStringLiteral("1")));
    showTab();
    const QAbstractItemModel* rows = screen()->listView()->model();
    const QModelIndex row = rows->index(1, 0);
    ASSERT_EQ(row.data(ui::AttentionListModel::idRole).toString(), id);
    const QString second = row.data(ui::AttentionListModel::subtitleRole).toString();
    ASSERT_TRUE(second.contains(QStringLiteral("Overdue by 10 days")));
    EXPECT_EQ(row.data(Qt::AccessibleDescriptionRole).toString().toStdString(), second.toStdString());

    for (const int width : {1000, 420}) {
        SCOPED_TRACE(width);
        navigator->resize(width, 720);
        QApplication::processEvents();
        QListView* list = screen()->listView();
        // The line wrapped in the room left of the buttons needs this height under the title.
        ASSERT_TRUE(QTest::qWaitFor(
            [&] {
                auto* mark = screen()->findChild<QPushButton*>(QStringLiteral("mark-cleaned-") + id);
                if (!mark)
                    return false;
                QFont font = list->font();
                font.setPixelSize(14);
                const int room = mark->mapTo(list->viewport(), QPoint(0, 0)).x() - ui::AttentionRowDelegate::sidePadding - 8;
                const int needed = QFontMetrics(font).boundingRect(QRect(0, 0, room, 1 << 20), Qt::TextWordWrap, second).height();
                return list->visualRect(row).height() >= 24 + needed;
            },
            5000))
            << list->visualRect(row).height();
    }
    // At 420 px the line takes several lines, so the row is taller than one of a single line.
    EXPECT_GT(screen()->listView()->visualRect(row).height(), ui::AttentionRowDelegate::rowHeight);
}

TEST_F(NotificationsScreenTest, aTitleCutShortAtANarrowWindowIsShownWholeOnHover)
{
    const QString id = firearm(QStringLiteral("Python 357 Magnum with a six-inch barrel"), 40, 30);
    ASSERT_TRUE(awaitBadge(QStringLiteral("1")));
    showTab();
    navigator->resize(420, 720);
    QApplication::processEvents();
    QListView* list = screen()->listView();
    const QModelIndex row = list->model()->index(1, 0);
    ASSERT_EQ(row.data(ui::AttentionListModel::idRole).toString(), id);
    // Over the title, where the row's buttons lie over the row.
    const QPoint at = list->visualRect(row).topLeft() + QPoint(40, 20);
    QWidget* under = list->viewport()->childAt(at) ? list->viewport()->childAt(at) : list->viewport();
    QHelpEvent hover(QEvent::ToolTip, under->mapFrom(list->viewport(), at), list->viewport()->mapToGlobal(at));
    QApplication::sendEvent(under, &hover);
    EXPECT_TRUE(QTest::qWaitFor([] { return QToolTip::isVisible(); }, 2000));
    EXPECT_EQ(QToolTip::text().toStdString(), "Colt Python 357 Magnum with a six-inch barrel");
    QToolTip::hideText();
}

TEST_F(NotificationsScreenTest, eachRowButtonSaysWhichItemItActsOn)
{
    const QString id = firearm(QStringLiteral("Python"), 40, 30);
    ASSERT_TRUE(awaitBadge(QStringLiteral("1")));
    showTab();
    auto* mark = awaitMarkButton(id);
    auto* open = screen()->findChild<QAbstractButton*>(QStringLiteral("open-") + id);
    ASSERT_NE(mark, nullptr);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(mark->text(), QStringLiteral("Mark cleaned"));
    EXPECT_EQ(open->toolTip(), QStringLiteral("Open"));
    const QString second = screen()->model()->index(1).data(ui::AttentionListModel::subtitleRole).toString();
    const std::pair<QWidget*, const char*> buttons[] = {{mark, "Mark cleaned: Colt Python"}, {open, "Open: Colt Python"}};
    for (const auto& [button, name] : buttons) {
        QAccessibleInterface* read = QAccessible::queryAccessibleInterface(button);
        ASSERT_NE(read, nullptr);
        EXPECT_EQ(read->text(QAccessible::Name).toStdString(), name);
        EXPECT_EQ(read->text(QAccessible::Description).toStdString(), second.toStdString());
    }
}

TEST_F(NotificationsScreenTest, markCleanedFromTheKeyboardHandsTheFocusToTheNextRowsButton)
{
    const QString a = firearm(QStringLiteral("A"), 50, 30);
    const QString b = firearm(QStringLiteral("B"), 45, 30);
    const QString c = firearm(QStringLiteral("C"), 40, 30);
    ASSERT_TRUE(awaitBadge(QStringLiteral("3")));
    showTab();
    // Every row's buttons are placed before the first press: the rows may come in one by one.
    auto* mark = awaitMarkButton(a);
    ASSERT_NE(mark, nullptr);
    ASSERT_NE(awaitMarkButton(b), nullptr);
    ASSERT_NE(awaitMarkButton(c), nullptr);
    mark->setFocus(Qt::TabFocusReason);
    const auto focusedName = [] {
        return QApplication::focusWidget() ? QApplication::focusWidget()->objectName().toStdString() : std::string();
    };
    // Each press marks one and leaves the focus on the next one's button, also once the list has
    // dropped the one marked.
    for (const auto& [next, badgeAfter] : {std::pair{b, "2"}, std::pair{c, "1"}}) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
        EXPECT_EQ(focusedName(), "mark-cleaned-" + next.toStdString());
        ASSERT_TRUE(awaitBadge(QString::fromUtf8(badgeAfter)));
        QApplication::processEvents();
        EXPECT_EQ(focusedName(), "mark-cleaned-" + next.toStdString());
    }
    // With none left below, the list keeps the focus.
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Space);
    ASSERT_TRUE(awaitBadge(QString()));
    QApplication::processEvents();
    EXPECT_EQ(QApplication::focusWidget(), screen()->listView());
}

// The buttons stay on a row drawn anew and say which item they act on by its new name.
TEST_F(NotificationsScreenTest, aRowsButtonsTakeTheNameOfTheirItemRenamed)
{
    const QString id = firearm(QStringLiteral("Python"), 40, 30);
    ASSERT_TRUE(awaitBadge(QStringLiteral("1")));
    showTab();
    QPointer<QPushButton> mark = awaitMarkButton(id);
    ASSERT_NE(mark, nullptr);
    EXPECT_EQ(mark->accessibleName(), QStringLiteral("Mark cleaned: Colt Python"));
    save(models::firearmKind(), data::Record{{QStringLiteral("id"), id}, {QStringLiteral("model"), QStringLiteral("Anaconda")}});
    ASSERT_TRUE(QTest::qWaitFor([&] { return shows(QStringLiteral("Colt Anaconda")); }, 10000));
    QApplication::processEvents();
    auto* open = screen()->findChild<QAbstractButton*>(QStringLiteral("open-") + id);
    mark = screen()->findChild<QPushButton*>(QStringLiteral("mark-cleaned-") + id);
    ASSERT_NE(mark, nullptr);
    ASSERT_NE(open, nullptr);
    EXPECT_EQ(mark->accessibleName().toStdString(), "Mark cleaned: Colt Anaconda");
    EXPECT_EQ(open->accessibleName().toStdString(), "Open: Colt Anaconda");
    EXPECT_EQ(mark->accessibleDescription(), screen()->model()->index(1).data(ui::AttentionListModel::subtitleRole).toString());
}

// From the list, Tab goes through the current cleaning row's buttons, "Mark cleaned" then "Open",
// and Enter on "Open" opens the item's page.
TEST_F(NotificationsScreenTest, theKeyboardReachesBothButtonsOfARow)
{
    const QString id = firearm(QStringLiteral("Python"), 40, 30);
    ASSERT_TRUE(awaitBadge(QStringLiteral("1")));
    showTab();
    ASSERT_NE(awaitMarkButton(id), nullptr);
    QListView* list = screen()->listView();
    list->setFocus(Qt::TabFocusReason);
    list->setCurrentIndex(screen()->model()->index(1));
    QTest::keyClick(list, Qt::Key_Tab);
    EXPECT_EQ(focusedName(), "mark-cleaned-" + id.toStdString());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(focusedName(), "open-" + id.toStdString());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(focusedName(), "mark-cleaned-" + id.toStdString());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    EXPECT_TRUE(openedTheItemsPage());
}

// On a freshly opened tab, Tab from the page comes to the list on its "Due for cleaning" header,
// and from there to the first due row's buttons, with no click on a row; Shift+Tab goes back to
// the list, on that row.
TEST_F(NotificationsScreenTest, onAFreshTabTabGoesFromTheHeaderToTheFirstRowsButtons)
{
    const QString first = firearm(QStringLiteral("Python"), 45, 30);
    firearm(QStringLiteral("Anaconda"), 40, 30);
    ASSERT_TRUE(awaitBadge(QStringLiteral("2")));
    showTab();
    ASSERT_NE(awaitMarkButton(first), nullptr);
    QListView* list = screen()->listView();
    home->setFocus();
    for (int press = 0; press < 8 && QApplication::focusWidget() != list; ++press)
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    ASSERT_EQ(QApplication::focusWidget(), list);
    EXPECT_EQ(list->currentIndex().data().toString(), QStringLiteral("Due for cleaning"));
    QTest::keyClick(list, Qt::Key_Tab);
    EXPECT_EQ(focusedName(), "mark-cleaned-" + first.toStdString());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
    EXPECT_EQ(focusedName(), "open-" + first.toStdString());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(QApplication::focusWidget(), list);
    EXPECT_EQ(list->currentIndex().data(ui::AttentionListModel::idRole).toString().toStdString(), first.toStdString());
}

// Tab from a cleaning row that is already the list's current one lands on that row's own
// "Mark cleaned", not on the next row's: Tab to the first row's button, Shift+Tab back to the
// list, Tab again.
TEST_F(NotificationsScreenTest, tabFromTheCurrentCleaningRowLandsOnItsOwnMarkCleaned)
{
    const QString first = firearm(QStringLiteral("Python"), 45, 30);
    const QString second = firearm(QStringLiteral("Anaconda"), 40, 30);
    ASSERT_TRUE(awaitBadge(QStringLiteral("2")));
    showTab();
    ASSERT_NE(awaitMarkButton(first), nullptr);
    ASSERT_NE(awaitMarkButton(second), nullptr);
    QListView* list = screen()->listView();
    list->setFocus(Qt::TabFocusReason);
    list->setCurrentIndex(screen()->model()->index(0));
    QTest::keyClick(list, Qt::Key_Tab);
    ASSERT_EQ(focusedName(), "mark-cleaned-" + first.toStdString());
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Backtab, Qt::ShiftModifier);
    ASSERT_EQ(QApplication::focusWidget(), list);
    ASSERT_EQ(list->currentIndex().data(ui::AttentionListModel::idRole).toString().toStdString(), first.toStdString());
    QTest::keyClick(list, Qt::Key_Tab);
    EXPECT_EQ(focusedName(), "mark-cleaned-" + first.toStdString());
}

// Tab goes round the tab through controls that show they hold the keyboard: the page itself,
// which holds it when the program starts, is no stop on the way.
TEST_F(NotificationsScreenTest, tabGoesRoundTheTabWithoutAStopThatShowsNothing)
{
    const QString id = firearm(QStringLiteral("Python"), 45, 30);
    ASSERT_TRUE(awaitBadge(QStringLiteral("1")));
    showTab();
    ASSERT_NE(awaitMarkButton(id), nullptr);
    home->setFocus();
    QStringList stops;
    for (int press = 0; press < 16; ++press) {
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        stops << QString::fromStdString(focusedName());
    }
    EXPECT_FALSE(stops.contains(home->objectName())) << stops.join(u' ').toStdString();
    for (const QString& control : {QStringLiteral("notifications-list"), QStringLiteral("mark-cleaned-") + id, QStringLiteral("open-") + id})
        EXPECT_TRUE(stops.contains(control)) << control.toStdString();
}

// A low-ammo row opens its lot, clicked or with Enter, and shows the pointing hand; the other rows
// are read, and neither open nor show it.
TEST_F(NotificationsScreenTest, onlyALowAmmoRowOpensFromTheList)
{
    firearm(QStringLiteral("Python"), 40, 30);
    const QString lotId = lot(QStringLiteral("9mm"), 10, 20);
    ASSERT_TRUE(awaitBadge(QStringLiteral("2")));
    showTab();
    QListView* list = screen()->listView();
    const QAbstractItemModel* rows = list->model();
    ASSERT_TRUE(QTest::qWaitFor([&] { return rows->rowCount() > 0 && rows->index(rows->rowCount() - 1, 0).data(ui::AttentionListModel::idRole) == lotId; }, 10000));
    using Kind = ui::AttentionRow::Kind;
    for (int row = 0; row < rows->rowCount(); ++row) {
        const QModelIndex index = rows->index(row, 0);
        const bool opens = Kind(index.data(ui::AttentionListModel::kindRole).toInt()) == Kind::lowLot;
        SCOPED_TRACE(index.data().toString().toStdString());
        list->scrollTo(index);
        QApplication::processEvents();
        const QPoint at = list->visualRect(index).topLeft() + QPoint(40, 12);
        QMouseEvent move(QEvent::MouseMove, at, list->viewport()->mapToGlobal(at), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(list->viewport(), &move);
        EXPECT_EQ(list->viewport()->cursor().shape(), opens ? Qt::PointingHandCursor : Qt::ArrowCursor);
        for (const bool click : {true, false}) {
            if (click) {
                QTest::mouseClick(list->viewport(), Qt::LeftButton, Qt::NoModifier, at);
            } else {
                list->setFocus(Qt::TabFocusReason);
                list->setCurrentIndex(index);
                QTest::keyClick(list, Qt::Key_Return);
            }
            QApplication::processEvents();
            EXPECT_EQ(navigator->depth(), opens ? 2 : 1) << (click ? "clicked" : "Enter");
            navigator->popToFirst();
            QTest::qWait(100);
        }
    }
}

// The row of the button with the focus stays in sight while rows come above it and push it down.
TEST_F(NotificationsScreenTest, theFocusedButtonsRowStaysInSightWhenRowsComeAboveIt)
{
    ASSERT_TRUE(awaitRows(neverCleaned(40)));
    showTab();
    QListView* list = screen()->listView();
    // The last row fully in sight.
    const QRect sight = list->viewport()->rect();
    int last = 0;
    for (int row = 0; row < list->model()->rowCount(); ++row)
        if (sight.contains(list->visualRect(list->model()->index(row, 0))))
            last = row;
    const QString id = list->model()->index(last, 0).data(ui::AttentionListModel::idRole).toString();
    QPushButton* mark = awaitMarkButton(id);
    ASSERT_NE(mark, nullptr);
    mark->setFocus(Qt::TabFocusReason);
    for (int added = 0; added < 6; ++added)
        firearm(QStringLiteral("Overdue %1").arg(added), 40 + added, 30);
    ASSERT_TRUE(awaitBadge(QStringLiteral("6")));
    ASSERT_TRUE(QTest::qWaitFor([&] { return shows(QStringLiteral("Colt Overdue 5")); }, 10000));
    QApplication::processEvents();
    ASSERT_NE(QApplication::focusWidget(), nullptr);
    EXPECT_EQ(QApplication::focusWidget()->objectName(), QStringLiteral("mark-cleaned-") + id);
    const int row = screen()->model()->indexOfId(QStringLiteral("No cleaning date recorded/cleaning:") + id);
    ASSERT_GE(row, 0);
    EXPECT_TRUE(list->visualRect(list->model()->index(row, 0)).intersects(sight));
}

} // namespace
