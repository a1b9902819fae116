#include "app/ui/screens/estate/estate_screen.h"

#include "app/data/document_repository.h"
#include "app/data/settings_repository.h"
#include "app/file_dialogs/file_picker_linux.h"
#include "app/ui/kit/row_metrics.h"
#include "app/ui/screens/estate/estate_packet_screen.h"
#include "app/ui/screens/estate/estate_pick_dialog.h"
#include "app/ui/widgets/busy_button.h"
#include "app/ui/widgets/rows_view.h"

#include "reports/estate/packet_zip_reader.h"
#include "support/applied_theme.h"
#include "support/file_contents.h"
#include "support/file_dialog_driver.h"
#include "support/held_worker_pool.h"
#include "support/picture_bytes.h"
#include "support/sample_pdf.h"
#include "support/scoped_env.h"
#include "support/temp_dir.h"
#include "ui/screens/reports/report_screen_fixture.h"

#include <QApplication>
#include <QCheckBox>
#include <QLabel>
#include <QDir>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QScopeGuard>
#include <QSemaphore>
#include <QTextBlock>
#include <QTextLayout>
#include <QWindow>

using ui::EstatePacketScreen;
using ui::EstateScreen;

namespace {

template <class W = QWidget>
W* shown(const QString& name)
{
    for (QWidget* widget : QApplication::allWidgets()) {
        if (widget->objectName() == name && widget->isVisible())
            if (auto* cast = qobject_cast<W*>(widget))
                return cast;
    }
    return nullptr;
}

template <class W = QWidget>
W* awaitShown(const QString& name)
{
    W* found = nullptr;
    (void)QTest::qWaitFor([&] { return (found = shown<W>(name)) != nullptr; }, 20000);
    return found;
}

// Clicks the button once it is shown and enabled.
void press(const QString& name)
{
    auto* button = awaitShown<QPushButton>(name);
    ASSERT_NE(button, nullptr) << name.toStdString();
    ASSERT_TRUE(QTest::qWaitFor([&] { return button->isEnabled(); }, 20000)) << name.toStdString();
    button->click();
}

class EstateScreenTest : public ReportScreenFixture {
protected:
    void SetUp() override
    {
        ReportScreenFixture::SetUp();
        ASSERT_TRUE(QDir().mkpath(temp.path("tmp")));
    }
    EstateScreen* openLoaded()
    {
        auto* screen = open<EstateScreen>();
        EXPECT_TRUE(QTest::qWaitFor([&] { return screen->isLoaded(); }, 5000));
        return screen;
    }
    // The page over one firearm, loaded, in the active window, so that keys typed at the window
    // reach whatever has the keyboard; none if the window does not become active.
    EstateScreen* openActiveOverOneFirearm()
    {
        save(models::firearmKind(), {{"make", "Colt"}, {"model", "1911"}});
        EstateScreen* screen = openLoaded();
        screen->window()->activateWindow();
        return QTest::qWaitForWindowActive(screen->window()) ? screen : nullptr;
    }
    // Confirms the packet and gives the dialog "Items in this packet" once it lists the items;
    // none if it does not.
    ui::EstatePickList* openPickWithItems(EstateScreen* screen)
    {
        screen->findChild<ui::BusyButton*>(QStringLiteral("estate-report"))->click();
        press(QStringLiteral("estate-confirm-yes"));
        auto* pick = awaitShown<ui::EstatePickList>(QStringLiteral("estate-pick"));
        return pick && QTest::qWaitFor([&] { return !pick->isWaiting(); }, 20000) ? pick : nullptr;
    }
    QLineEdit* field(EstateScreen* screen, const char* key)
    {
        return screen->findChild<QLineEdit*>(QStringLiteral("estate-") + QString::fromUtf8(key));
    }
    QPlainTextEdit* paperwork(EstateScreen* screen)
    {
        return screen->findChild<QPlainTextEdit*>(QStringLiteral("estate-paperworkLocation"));
    }
    // The lines the field's text takes at the field's width, laid out here on its own.
    static int linesAtWidth(QPlainTextEdit* field)
    {
        QApplication::processEvents();
        const qreal width = field->viewport()->width() - 2 * field->document()->documentMargin();
        int lines = 0;
        for (QTextBlock block = field->document()->begin(); block.isValid(); block = block.next()) {
            QTextLayout layout(block.text(), field->font());
            layout.setTextOption(field->document()->defaultTextOption());
            layout.beginLayout();
            for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
                line.setLineWidth(width);
                ++lines;
            }
            layout.endLayout();
        }
        return lines;
    }
    // The whole lines "Paperwork" shows, once the page has settled.
    static int shownLines(QPlainTextEdit* field)
    {
        QApplication::processEvents();
        return field->viewport()->height() / field->fontMetrics().lineSpacing();
    }
    std::optional<QString> stored() { return await(data::SettingsRepository(*state.db()).read(models::kEstateInfoKey)); }
    // Until the page's action has ended: nothing runs, and the page takes input again (between an
    // answered dialog and the action's end the pages are held).
    void waitIdle(EstateScreen* screen)
    {
        EXPECT_TRUE(QTest::qWaitFor([&] { return !screen->isBusy() && screen->isEnabled(); }, 20000));
    }
    // The packet's work folders, in the program's data folder.
    QStringList workFolders() { return QDir(home.appFile("estate-work")).entryList({"qb-estate-packet-*"}, QDir::Dirs); }

    TempDir temp;
    ScopedEnv tmpdir{"TMPDIR", temp.path("tmp").toUtf8()};
    dialog_driver::LinuxPickerInPlace picker;
};

} // namespace

TEST_F(EstateScreenTest, opensWithTheStoredDetailsOrEmptyFields)
{
    struct Case {
        const char* name;
        std::optional<QString> stored;
        QString executor;
    };
    const Case cases[] = {
        {"nothing stored", std::nullopt, ""},
        {"damaged text", QStringLiteral("{not json"), ""},
        {"stored record", QStringLiteral("{\"executorName\":\"Jo Doe\",\"paperworkLocation\":\"Desk\"}"), "Jo Doe"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        if (c.stored)
            await(data::SettingsRepository(*state.db()).write(models::kEstateInfoKey, *c.stored));
        EstateScreen* screen = openLoaded();
        EXPECT_EQ(field(screen, "executorName")->text(), c.executor);
        EXPECT_EQ(screen->focusWidget(), field(screen, "executorName"));
        navigator.pop();
    }
}

TEST_F(EstateScreenTest, theSectionHeadingsStandOutFromTheFieldLabelsInBothThemes)
{
    for (const ui::Brightness brightness : {ui::Brightness::dark, ui::Brightness::light}) {
        const AppliedTheme theme(brightness);
        EstateScreen* screen = openLoaded();
        QLabel* executor = nullptr;
        QLabel* kept = nullptr;
        QLabel* label = nullptr;
        for (QLabel* candidate : screen->findChildren<QLabel*>()) {
            if (candidate->text() == QStringLiteral("Executor"))
                executor = candidate;
            else if (candidate->text() == QStringLiteral("Where things are kept"))
                kept = candidate;
            else if (candidate->text() == QStringLiteral("Executor name"))
                label = candidate;
        }
        ASSERT_TRUE(executor && kept && label);
        const QColor page = ui::currentTheme().pageBackground;
        for (QLabel* heading : {executor, kept}) {
            SCOPED_TRACE(heading->text().toStdString());
            heading->ensurePolished();
            label->ensurePolished();
            EXPECT_GT(heading->font().pixelSize(), label->font().pixelSize());
            const QColor headingColour = heading->palette().color(QPalette::WindowText);
            EXPECT_NE(headingColour, label->palette().color(QPalette::WindowText));
            EXPECT_GE(contrastRatio(headingColour, page), 4.5);
        }
        navigator.pop();
    }
}

TEST_F(EstateScreenTest, savingStoresTrimmedValuesAndSaysSo)
{
    EstateScreen* screen = openLoaded();
    field(screen, "executorName")->setText(QStringLiteral("  Jo Doe  "));
    screen->findChild<QPlainTextEdit*>(QStringLiteral("estate-paperworkLocation"))->setPlainText(QStringLiteral("Desk\n"));
    screen->findChild<QPushButton*>(QStringLiteral("estate-save"))->click();
    EXPECT_TRUE(QTest::qWaitFor([&] { return snacks.hasMessage(); }, 5000));
    EXPECT_EQ(snacks.message(), EstateScreen::savedSentence);
    const models::EstateInfo info = models::EstateInfo::decode(stored());
    EXPECT_EQ(info.executorName, QStringLiteral("Jo Doe"));
    EXPECT_EQ(info.paperworkLocation, QStringLiteral("Desk"));
    EXPECT_EQ(field(screen, "executorName")->text(), QStringLiteral("  Jo Doe  "));
}

TEST_F(EstateScreenTest, cancellingTheConfirmationOrThePickWritesNothingButUnsavedEditsAreSavedFirst)
{
    save(models::firearmKind(), {{"make", "Colt"}, {"model", "1911"}});
    EstateScreen* screen = openLoaded();
    field(screen, "executorName")->setText(QStringLiteral("Jo"));
    screen->findChild<ui::BusyButton*>(QStringLiteral("estate-report"))->click();
    press(QStringLiteral("estate-confirm-no"));
    waitIdle(screen);
    EXPECT_EQ(stored(), std::nullopt);
    EXPECT_FALSE(snacks.hasMessage());

    // Enter confirms; the edits are saved before the items are gathered.
    screen->findChild<ui::BusyButton*>(QStringLiteral("estate-report"))->click();
    ASSERT_NE(awaitShown(QStringLiteral("estate-confirm")), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    press(QStringLiteral("estate-pick-cancel"));
    waitIdle(screen);
    EXPECT_EQ(snacks.message(), EstateScreen::savedSentence);
    EXPECT_EQ(models::EstateInfo::decode(stored()).executorName, QStringLiteral("Jo"));
    EXPECT_TRUE(screen->findChild<ui::BusyButton*>(QStringLiteral("estate-report"))->isEnabled());
    EXPECT_EQ(qobject_cast<EstatePacketScreen*>(navigator.currentPage()), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return workFolders().isEmpty(); }, 60000));
}

// The dialog opens as soon as the packet is confirmed and waits, its list not shown and
// "Continue" disabled, while the database worker is busy; the items come whole once it answers.
// Cancel while it waits ends the action with nothing written.
TEST_F(EstateScreenTest, thePickDialogWaitsForTheGatheredItemsAndShowsThemWhole)
{
    save(models::firearmKind(), {{"make", "Colt"}, {"model", "1911"}});
    save(models::bowKind(), {{"make", "Hoyt"}, {"model", "Buffalo"}});
    EstateScreen* screen = openLoaded();
    for (const bool cancelWhileWaiting : {true, false}) {
        auto held = std::make_shared<QSemaphore>();
        QFuture<void> holding = state.db()->run([held](data::Connection&) { held->acquire(); });
        screen->findChild<ui::BusyButton*>(QStringLiteral("estate-report"))->click();
        press(QStringLiteral("estate-confirm-yes"));
        auto* pick = awaitShown<ui::EstatePickList>(QStringLiteral("estate-pick"));
        ASSERT_NE(pick, nullptr);
        QTest::qWait(50);
        EXPECT_TRUE(pick->isWaiting());
        EXPECT_NE(shown(QStringLiteral("estate-pick-waiting")), nullptr);
        EXPECT_EQ(shown(QStringLiteral("estate-pick-list")), nullptr);
        EXPECT_EQ(pick->model()->rowCount(), 0);
        EXPECT_FALSE(shown<QPushButton>(QStringLiteral("estate-pick-continue"))->isEnabled());
        if (cancelWhileWaiting) {
            press(QStringLiteral("estate-pick-cancel"));
            held->release();
            waitIdle(screen);
            EXPECT_EQ(shown(QStringLiteral("estate-pick")), nullptr);
            EXPECT_FALSE(snacks.hasMessage());
            EXPECT_EQ(stored(), std::nullopt);
            continue;
        }
        held->release();
        ASSERT_TRUE(QTest::qWaitFor([&] { return !pick->isWaiting(); }, 20000));
        EXPECT_EQ(pick->model()->rowCount(), 4);
        EXPECT_NE(shown(QStringLiteral("estate-pick-list")), nullptr);
        EXPECT_EQ(shown(QStringLiteral("estate-pick-waiting")), nullptr);
        press(QStringLiteral("estate-pick-cancel"));
        waitIdle(screen);
    }
}

// The dialog is as wide as its longer titles need, so that they show whole, not cut short.
TEST_F(EstateScreenTest, thePickDialogIsWideEnoughThatLongerTitlesShowWhole)
{
    save(models::firearmKind(), {{"make", "Smith & Wesson"}, {"model", "M&P15 Sport II Optics Ready"}});
    save(models::firearmKind(), {{"make", "Colt"}, {"model", "1911"}});
    EstateScreen* screen = openLoaded();
    ui::EstatePickList* pick = openPickWithItems(screen);
    ASSERT_NE(pick, nullptr);
    QCoreApplication::processEvents();
    ui::RowsView* view = pick->list();
    const QString title = QStringLiteral("Smith & Wesson M&P15 Sport II Optics Ready");
    bool listed = false;
    for (int row = 0; row < pick->model()->rowCount(); ++row)
        listed = listed || pick->model()->index(row).data().toString() == title;
    ASSERT_TRUE(listed);
    // A row's text starts after the check box and ends at the row's side padding.
    using M = ui::RowMetrics;
    const int room = view->viewport()->width() - 2 * M::sidePadding - M::iconSize - M::gap;
    EXPECT_GE(room, QFontMetrics(M::font(view->font(), M::Text::title)).horizontalAdvance(title));
    press(QStringLiteral("estate-pick-cancel"));
    waitIdle(screen);
}

// Checks or unchecks the row of that name as a click on its box does.
void clickRow(ui::EstatePickModel& model, const QString& name)
{
    const QModelIndex row = model.rowNamed(name);
    ASSERT_TRUE(row.isValid()) << name.toStdString();
    const bool checked = row.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    model.setData(row, checked ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}

bool isChecked(const ui::EstatePickModel& model, const QString& name)
{
    return model.rowNamed(name).data(Qt::CheckStateRole).toInt() == Qt::Checked;
}

TEST(EstatePickList, aCategoryIsCheckedExactlyWhenAllItsItemsAre)
{
    models::EstateItems items;
    for (const char* id : {"f1", "f2"}) {
        models::EstateItem item;
        item.kind = &models::firearmKind();
        item.row = data::Record{{"id", id}, {"make", id}, {"model", "M"}};
        items.push_back(item);
    }
    models::EstateItem bow;
    bow.kind = &models::bowKind();
    bow.row = data::Record{{"id", "b1"}};
    items.push_back(bow);
    ui::EstatePickList list;
    list.showRows(ui::EstatePickRows::of(items));
    ui::EstatePickModel& model = *list.model();
    const QString firearms = QStringLiteral("estate-pick-kind-firearm");
    const QString first = QStringLiteral("estate-pick-firearm:f1");
    ASSERT_TRUE(model.rowNamed(firearms).isValid() && model.rowNamed(first).isValid());
    EXPECT_FALSE(model.rowNamed(QStringLiteral("estate-pick-kind-suppressor")).isValid());
    EXPECT_TRUE(isChecked(model, firearms));
    clickRow(model, first);
    EXPECT_FALSE(isChecked(model, firearms));
    EXPECT_NE(model.rowNamed(firearms).data(Qt::CheckStateRole).toInt(), Qt::PartiallyChecked);
    EXPECT_EQ(list.picked(), (QSet<QString>{"firearm:f2", "bow:b1"}));
    clickRow(model, firearms);
    EXPECT_TRUE(isChecked(model, first));
    EXPECT_EQ(list.picked().size(), 3);
    clickRow(model, QStringLiteral("estate-pick-kind-bow"));
    clickRow(model, firearms);
    EXPECT_TRUE(list.picked().isEmpty());
}

// The dialog lists the items of a large collection in a view that makes only the rows in sight:
// no widget per item.
TEST(EstatePickList, makesNoWidgetPerItem)
{
    models::EstateItems items;
    for (int i = 0; i < 2000; ++i) {
        models::EstateItem item;
        item.kind = &models::firearmKind();
        item.row = data::Record{{"id", QStringLiteral("f%1").arg(i)}, {"make", "Make"}, {"model", QString::number(i)}};
        items.push_back(item);
    }
    ui::EstatePickList list;
    list.showRows(ui::EstatePickRows::of(items));
    EXPECT_EQ(list.model()->rowCount(), 2001);
    EXPECT_LT(list.findChildren<QWidget*>().size(), 50);
    EXPECT_EQ(list.picked().size(), 2000);
}

TEST_F(EstateScreenTest, continuingWithNothingCheckedMakesAPacketWithoutItemsThatSavesThroughTheDialog)
{
    save(models::firearmKind(), {{"make", "Colt"}, {"model", "1911"}});
    EstateScreen* screen = openLoaded();
    ui::EstatePickList* pick = openPickWithItems(screen);
    ASSERT_NE(pick, nullptr);
    clickRow(*pick->model(), QStringLiteral("estate-pick-kind-firearm"));
    press(QStringLiteral("estate-pick-continue"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return qobject_cast<EstatePacketScreen*>(navigator.currentPage()) != nullptr; }, 20000));
    auto* packet = qobject_cast<EstatePacketScreen*>(navigator.currentPage());
    EXPECT_EQ(packet->fileName(), QStringLiteral("Quelbrook-estate-2026-03-05.zip"));
    const QString packetPath = packet->packetPath();
    const std::vector<ReadZipEntry> entries = readZip(packetPath);
    ASSERT_EQ(entries.size(), 2u);
    EXPECT_TRUE(QString::fromUtf8(entries[1].bytes).contains("No items were in the report."));
    EXPECT_EQ(workFolders().size(), 1);
    EXPECT_TRUE(QDir(temp.path("tmp")).entryList({"qb-estate-packet-*"}, QDir::Dirs).isEmpty())
        << "nothing of the packet in the shared temporary folder";

    // Save packet: the dialog suggests the name, the copy lands where chosen.
    packet->findChild<QPushButton*>(QStringLiteral("estate-packet-save"))->click();
    QFileDialog* dialog = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (dialog = dialog_driver::shownDialog()) != nullptr; }, 5000));
    EXPECT_EQ(dialog_driver::typedName(dialog), QStringLiteral("Quelbrook-estate-2026-03-05.zip"));
    EXPECT_EQ(state.autoLockHolds(), 1);
    dialog_driver::choose(dialog, temp.path(""), QStringLiteral("packet.zip"));
    EXPECT_TRUE(QTest::qWaitFor([&] { return snacks.message() == EstatePacketScreen::savedSentence; }, 5000));
    EXPECT_EQ(file_contents::of(temp.path("packet.zip")), file_contents::of(packetPath));
    EXPECT_EQ(state.autoLockHolds(), 0);

    // Leaving the packet page removes its work folder and the packet in it.
    navigator.pop();
    EXPECT_TRUE(QTest::qWaitFor([&] { return workFolders().isEmpty(); }, 60000));
    waitIdle(screen);
}

// Once the dialog answers, Cancel or Continue, its rows and checks are let go of, however long
// the dialog itself lingers before it is deleted: the packet does not hold them while it is made.
TEST_F(EstateScreenTest, thePickDialogLetsGoOfItsRowsOnceItAnswers)
{
    save(models::firearmKind(), {{"make", "Colt"}, {"model", "1911"}});
    EstateScreen* screen = openLoaded();
    for (const bool continuing : {false, true}) {
        ui::EstatePickList* pick = openPickWithItems(screen);
        ASSERT_NE(pick, nullptr);
        ui::EstatePickModel* model = pick->model();
        ASSERT_EQ(model->rowCount(), 2);
        // Counted while the model lives, whenever the dialog is deleted.
        const auto emptied = std::make_shared<int>(0);
        QObject::connect(model, &QAbstractItemModel::modelReset, model, [model, emptied] {
            if (model->rowCount() == 0 && model->picked().isEmpty()) {
                ++*emptied;
            }
        });
        press(continuing ? QStringLiteral("estate-pick-continue") : QStringLiteral("estate-pick-cancel"));
        EXPECT_TRUE(QTest::qWaitFor([&] { return *emptied == 1; }, 20000)) << (continuing ? "continued" : "cancelled");
        if (continuing) {
            ASSERT_TRUE(QTest::qWaitFor(
                [&] { return qobject_cast<EstatePacketScreen*>(navigator.currentPage()) != nullptr; }, 20000));
            navigator.pop();
        }
        waitIdle(screen);
    }
}

TEST_F(EstateScreenTest, cancellingDuringTheBuildLeavesNoWorkFolderAndShowsNothing)
{
    const QString id = save(models::firearmKind(), {{"make", "Colt"}, {"model", "1911"}});
    const QString manual = temp.path("manual.pdf");
    {
        QFile file(manual);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write(samplePdf(60));
    }
    await(state.documents()->addFromFile("firearm", id, manual, "Manual"));
    EstateScreen* screen = openLoaded();
    screen->findChild<ui::BusyButton*>(QStringLiteral("estate-report"))->click();
    press(QStringLiteral("estate-confirm-yes"));
    press(QStringLiteral("estate-pick-continue"));
    ASSERT_NE(awaitShown(QStringLiteral("estate-progress")), nullptr);
    EXPECT_EQ(workFolders().size(), 1);
    press(QStringLiteral("estate-progress-cancel"));
    waitIdle(screen);
    EXPECT_EQ(qobject_cast<EstatePacketScreen*>(navigator.currentPage()), nullptr);
    EXPECT_FALSE(snacks.hasMessage());
    // The work folder goes on a worker thread.
    EXPECT_TRUE(QTest::qWaitFor([&] { return workFolders().isEmpty(); }, 60000));
    EXPECT_EQ(shown(QStringLiteral("estate-progress")), nullptr);
}

TEST_F(EstateScreenTest, problemsAreShownBeforeThePacketAndDontSaveDropsIt)
{
    const QString id = save(models::firearmKind(), {{"make", "Colt"}, {"model", "1911"}});
    const QString scan = temp.path("scan.pdf");
    {
        QFile file(scan);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("%PDF-1.4 /Encrypt 1 0 R");
    }
    await(state.documents()->addFromFile("firearm", id, scan, "Scan"));
    EstateScreen* screen = openLoaded();
    screen->findChild<ui::BusyButton*>(QStringLiteral("estate-report"))->click();
    press(QStringLiteral("estate-confirm-yes"));
    press(QStringLiteral("estate-pick-continue"));
    press(QStringLiteral("estate-problems-no"));
    waitIdle(screen);
    EXPECT_EQ(qobject_cast<EstatePacketScreen*>(navigator.currentPage()), nullptr);
    EXPECT_TRUE(QTest::qWaitFor([&] { return workFolders().isEmpty(); }, 60000));
}

namespace {

// "Paperwork" shows one whole line when empty and grows with its text, typed lines or lines the
// width wraps, up to three; past three it scrolls. In both forms of the theme, whose style sheet
// gives the field its border and padding.
TEST_F(EstateScreenTest, paperworkGrowsFromOneWholeLineToThree)
{
    for (const ui::Brightness brightness : {ui::Brightness::dark, ui::Brightness::light}) {
        SCOPED_TRACE(brightness == ui::Brightness::dark ? "dark" : "light");
        const AppliedTheme theme(brightness);
        EstateScreen* screen = openLoaded();
        QPlainTextEdit* paperwork = this->paperwork(screen);
        ASSERT_NE(paperwork, nullptr);
        const auto scrolls = [&] { return paperwork->verticalScrollBar()->isVisible(); };
        struct Step {
            const char* name;
            QString text;
            int lines; // 0: as many as the width wraps the text into
            bool scrolls;
        };
        const Step steps[] = {
            {"empty", QString(), 1, false},
            {"one line", QStringLiteral("Top drawer of the desk"), 1, false},
            {"two lines", QStringLiteral("Top drawer\nTax stamps in the safe"), 2, false},
            {"three lines", QStringLiteral("Top drawer\nSafe\nAttorney"), 3, false},
            {"five lines", QStringLiteral("1\n2\n3\n4\n5"), 3, true},
            {"one line the width wraps", QStringLiteral("Tax stamps, receipts and the will ").repeated(4), 0, false},
        };
        for (const Step& step : steps) {
            SCOPED_TRACE(step.name);
            paperwork->setPlainText(step.text);
            const auto wanted = [&] {
                const int wrapped = int(paperwork->document()->size().height());
                return step.lines > 0 ? step.lines : wrapped;
            };
            EXPECT_TRUE(QTest::qWaitFor([&] { return shownLines(paperwork) == wanted() && scrolls() == step.scrolls; }, 2000))
                << shownLines(paperwork) << " lines shown, " << wanted() << " wanted" << (scrolls() ? ", scrolls" : "");
        }
        EXPECT_GE(paperwork->document()->size().height(), 2) << "the long line wraps";
        navigator.pop();
    }
}

// A saved "Paperwork" opens as high as its lines, up to three, with no scroll bar below that: the
// page shows it whole when it is opened again. In both forms of the theme.
TEST_F(EstateScreenTest, savedPaperworkReopensAsHighAsItsLines)
{
    struct Case {
        const char* name;
        QString text;
        int lines;
        bool scrolls;
    };
    const Case cases[] = {
        {"one line", QStringLiteral("Top drawer of the desk"), 1, false},
        {"a line the width wraps in two", QStringLiteral("Tax stamps, receipts and the will ").repeated(4).trimmed(), 2, false},
        {"two lines", QStringLiteral("Top drawer\nTax stamps in the safe"), 2, false},
        {"three lines", QStringLiteral("Top drawer\nSafe\nAttorney"), 3, false},
        {"five lines", QStringLiteral("1\n2\n3\n4\n5"), 3, true},
    };
    for (const ui::Brightness brightness : {ui::Brightness::dark, ui::Brightness::light}) {
        SCOPED_TRACE(brightness == ui::Brightness::dark ? "dark" : "light");
        const AppliedTheme theme(brightness);
        for (const Case& c : cases) {
            SCOPED_TRACE(c.name);
            await(data::SettingsRepository(*state.db())
                      .write(models::kEstateInfoKey, models::EstateInfo{.paperworkLocation = c.text}.encode()));
            EstateScreen* screen = openLoaded();
            QPlainTextEdit* field = paperwork(screen);
            ASSERT_EQ(field->toPlainText(), c.text);
            ASSERT_EQ(std::min(linesAtWidth(field), 3), c.lines) << "the case fits the field's width";
            EXPECT_TRUE(QTest::qWaitFor([&] {
                return shownLines(field) == c.lines && field->verticalScrollBar()->isVisible() == c.scrolls;
            }, 2000)) << shownLines(field) << " lines shown" << (field->verticalScrollBar()->isVisible() ? ", scrolls" : "");
            navigator.pop();
        }
    }
}

} // namespace

namespace {

// The dialog "Items in this packet" takes the keyboard as it opens and keeps it when its items
// come: what is typed then never reaches the fields behind it.
TEST_F(EstateScreenTest, thePickDialogHasTheKeyboard_theFieldsBehindItTakeNoKey)
{
    EstateScreen* screen = openActiveOverOneFirearm();
    ASSERT_NE(screen, nullptr);
    QLineEdit* executor = field(screen, "executorName");
    executor->setFocus();
    QTest::keyClicks(executor, QStringLiteral("Jo"));
    // Saved, so that the pick opens at once after the confirmation.
    press(QStringLiteral("estate-save"));
    ASSERT_TRUE(QTest::qWaitFor([&] { return stored().has_value(); }, 5000));
    executor->setFocus();
    screen->findChild<ui::BusyButton*>(QStringLiteral("estate-report"))->click();
    ASSERT_NE(awaitShown(QStringLiteral("estate-confirm")), nullptr);
    QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
    auto* pick = awaitShown<ui::EstatePickList>(QStringLiteral("estate-pick"));
    ASSERT_NE(pick, nullptr);
    const auto keyboardInPick = [&] { return pick->isAncestorOf(QApplication::focusWidget()); };
    EXPECT_TRUE(keyboardInPick());
    EXPECT_FALSE(executor->isEnabled());
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pick->isWaiting(); }, 20000));
    EXPECT_TRUE(keyboardInPick());
    // As the window system delivers keys: to whatever has the keyboard.
    for (const char key : {'D', 'o', 'e'})
        QTest::keyClick(screen->window()->windowHandle(), key);
    EXPECT_EQ(executor->text(), QStringLiteral("Jo"));
    press(QStringLiteral("estate-pick-cancel"));
    waitIdle(screen);
}

// "Items in this packet" starts with the keyboard on its first row, so a Space there unchecks it
// instead of making a packet of every item. Once "Continue" answers, until the progress shows,
// nothing typed reaches a field of the page, Escape does not leave it and Tab does not move into
// it; the keyboard is back in "Executor name" when the packet is done with.
TEST_F(EstateScreenTest, theKeyboardStartsInThePickList_andNoKeyTypedBeforeTheProgressShowsReachesThePage)
{
    EstateScreen* screen = openActiveOverOneFirearm();
    ASSERT_NE(screen, nullptr);
    QWindow* window = screen->window()->windowHandle();
    QLineEdit* executor = field(screen, "executorName");
    executor->setFocus();
    ui::EstatePickList* pick = openPickWithItems(screen);
    ASSERT_NE(pick, nullptr);
    ASSERT_EQ(QApplication::focusWidget(), pick->list());
    ASSERT_EQ(pick->list()->currentIndex().data(ui::EstatePickModel::nameRole).toString(),
              QStringLiteral("estate-pick-kind-firearm"));
    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_TRUE(pick->picked().isEmpty());
    EXPECT_EQ(shown(QStringLiteral("estate-pick")), pick);
    QTest::keyClick(window, Qt::Key_Space);
    EXPECT_EQ(pick->picked().size(), 1);

    // Typed the moment the dialog has closed, as the window delivers keys, to whatever has the
    // keyboard, and without the event loop running in between: the picked items are then still to
    // be set apart on a worker, the progress still to show.
    press(QStringLiteral("estate-pick-continue"));
    EXPECT_EQ(shown(QStringLiteral("estate-pick")), nullptr);
    const struct {
        Qt::Key key;
        const char* text;
    } keys[] = {{Qt::Key_D, "D"}, {Qt::Key_O, "o"}, {Qt::Key_E, "e"}, {Qt::Key_Tab, "\t"}, {Qt::Key_Space, " "},
                {Qt::Key_Escape, "\x1b"}};
    for (const auto& k : keys) {
        for (const QEvent::Type type : {QEvent::KeyPress, QEvent::KeyRelease}) {
            QKeyEvent event(type, k.key, Qt::NoModifier, QString::fromLatin1(k.text));
            QCoreApplication::sendEvent(window, &event);
        }
    }
    EXPECT_EQ(shown(QStringLiteral("estate-progress")), nullptr) << "typed before the progress showed";
    EXPECT_EQ(executor->text(), QString());
    EXPECT_FALSE(executor->hasFocus());
    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return qobject_cast<EstatePacketScreen*>(navigator.currentPage()) != nullptr; }, 20000));
    navigator.pop();
    EXPECT_EQ(navigator.currentPage(), screen);
    waitIdle(screen);
    EXPECT_EQ(executor->text(), QString());
    EXPECT_EQ(QApplication::focusWidget(), executor);
}

// From the keyboard alone: Space on "Create packet", Enter on the question and in the pick list.
// While the picked items are set apart (here: the background threads are all busy) nothing typed
// reaches the page: no field takes text, Escape and Alt+Left do not leave it. Once the packet's
// page is left, the keyboard is back on "Create packet", which opened it.
TEST_F(EstateScreenTest, whileThePacketIsPrepared_noKeyReachesThePage_andTheKeyboardComesBackToCreatePacket)
{
    EstateScreen* screen = openActiveOverOneFirearm();
    ASSERT_NE(screen, nullptr);
    QWindow* window = screen->window()->windowHandle();
    QLineEdit* executor = field(screen, "executorName");
    auto* create = screen->findChild<ui::BusyButton*>(QStringLiteral("estate-report"));
    create->setFocus();
    QTest::keyClick(window, Qt::Key_Space);
    ASSERT_NE(awaitShown(QStringLiteral("estate-confirm")), nullptr);
    QTest::keyClick(window, Qt::Key_Return);
    auto* pick = awaitShown<ui::EstatePickList>(QStringLiteral("estate-pick"));
    ASSERT_NE(pick, nullptr);
    ASSERT_TRUE(QTest::qWaitFor([&] { return !pick->isWaiting(); }, 20000));
    ASSERT_EQ(QApplication::focusWidget(), pick->list());

    // The background threads are kept busy, so the picked items wait to be set apart. The window
    // draws nothing meanwhile, as its painting would wait for those threads too.
    QWidget* top = screen->window();
    top->setUpdatesEnabled(false);
    const auto drawnAgain = qScopeGuard([top] { top->setUpdatesEnabled(true); });
    HeldWorkerPool pool;
    QTest::keyClick(window, Qt::Key_Return);
    QTest::qWait(100);
    ASSERT_EQ(shown(QStringLiteral("estate-pick")), nullptr);
    EXPECT_EQ(shown(QStringLiteral("estate-progress")), nullptr) << "the items were set apart";
    for (const char key : {'D', 'o', 'e'})
        QTest::keyClick(window, key);
    for (const Qt::Key key : {Qt::Key_Tab, Qt::Key_Space})
        QTest::keyClick(window, key);
    QTest::keyClick(window, Qt::Key_Left, Qt::AltModifier);
    QTest::keyClick(window, Qt::Key_Escape);
    QTest::qWait(50);
    pool.release();
    EXPECT_EQ(executor->text(), QString());
    EXPECT_EQ(navigator.currentPage(), screen);

    ASSERT_TRUE(QTest::qWaitFor(
        [&] { return qobject_cast<EstatePacketScreen*>(navigator.currentPage()) != nullptr; }, 20000));
    navigator.pop();
    waitIdle(screen);
    EXPECT_EQ(QApplication::focusWidget(), create);
    EXPECT_EQ(executor->text(), QString());
}

} // namespace
