// A new user's first session, driven as they would drive it on the dark theme: start the program,
// choose a PIN and acknowledge the notice, Add each kind from the home page, find the tiles
// counting them, open the ammunition tile and change the lot's count from its row, and mark a
// firearm cleaned from the notifications tab. Then the program is started a second time over the
// same collection: it opens behind the lock, and once unlocked every tile shows its count and the
// ammunition tile its rounds.

#include "app/app_state.h"
#include "app/data/repository.h"
#include "app/models/item_kind.h"
#include "app/platform/method_channel.h"
#include "app/platform/window_events.h"
#include "app/ui/widgets/ammo/ammo_adjust_panel.h"
#include "app/ui/widgets/ammo/ammo_count_control.h"
#include "app/ui/format.h"
#include "app/ui/screens/home/home_screen.h"
#include "app/ui/screens/item_list/item_list_screen.h"
#include "app/ui/screens/items/item_detail_screen.h"
#include "app/ui/screens/items/item_form_screen.h"
#include "app/ui/screens/lock_screen.h"
#include "app/ui/shell/modal.h"
#include "app/ui/shell/navigator.h"
#include "app/ui/shell/oxvale_app.h"
#include "app/ui/shell/system_color_scheme.h"
#include "app/ui/widgets/app_dropdown.h"
#include "app/ui/widgets/pin_field.h"
#include "app/ui/widgets/suggest_field.h"
#include "support/applied_theme.h"
#include "support/data_home.h"
#include "support/manual_scheduler.h"
#include "support/memory_key_value_store.h"
#include "support/on_screen.h"
#include "support/wait_for.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <QToolButton>
#include <QVBoxLayout>

#include <gtest/gtest.h>

namespace {

using Screen = ui::OxvaleApp::Screen;

class NewUserWalkthrough : public ::testing::Test {
protected:
    void TearDown() override
    {
        window.reset();
        state.reset();
        platform::MethodChannel::setMethodCallHandler(platform::windowEventsChannel, nullptr);
    }

    // Starts the program over the collection of the data folder, as the host does, and waits
    // until it has opened it.
    void start()
    {
        // The earlier start's connection holds the file's lock until it is gone.
        window.reset();
        state.reset();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        state = std::make_unique<AppState>(AppState::Options{store, scheduler->clock(), scheduler, 1000});
        window = std::make_unique<QWidget>();
        auto* layout = new QVBoxLayout(window.get());
        layout->setContentsMargins(0, 0, 0, 0);
        root = new ui::OxvaleApp(*state, new ui::SystemColorScheme(QPalette(), nullptr));
        layout->addWidget(root);
        window->resize(1280, 720);
        window->show();
        QApplication::setActiveWindow(window.get());
        (void)QTest::qWaitForWindowExposed(window.get());
        await(state->init());
    }
    bool waitForScreen(Screen screen) { return QTest::qWaitFor([&] { return root->screen() == screen; }, 10000); }
    void enterPin(const QString& pin)
    {
        ui::PinField* field = nullptr;
        for (auto* candidate : root->findChildren<ui::PinField*>())
            if (candidate->isVisible())
                field = candidate;
        ASSERT_NE(field, nullptr);
        QTest::keyClicks(field->lineEdit(), pin);
        QTest::keyClick(field->lineEdit(), Qt::Key_Return);
    }

    ui::Navigator* navigator() const { return root->navigator(); }
    ui::HomeScreen* home() const { return qobject_cast<ui::HomeScreen*>(navigator()->firstPage()); }
    template <class W = QWidget>
    W* find(const QString& name) const
    {
        return root->findChild<W*>(name);
    }
    ui::ModalPanel* openPanel() const
    {
        for (ui::ModalPanel* panel : root->findChildren<ui::ModalPanel*>())
            if (panel->isVisible())
                return panel;
        return nullptr;
    }
    template <class Page>
    Page* awaitPage()
    {
        Page* page = nullptr;
        (void)QTest::qWaitFor([&] { return (page = qobject_cast<Page*>(navigator()->currentPage())) != nullptr; }, 10000);
        return page;
    }
    // Fills every required field of the open form as a user would: types into text boxes and
    // takes the first entry of drop-downs.
    static void fillRequired(ui::ItemFormScreen* form, const models::TableItemKind& kind)
    {
        for (const models::FieldSpec* field : kind.fields()) {
            if (!field->required)
                continue;
            if (auto* suggest = form->findChild<ui::SuggestField*>("suggest-" + field->key)) {
                QTest::keyClicks(suggest->lineEdit(), QStringLiteral("Test ") + field->key);
            } else if (auto* line = form->findChild<QLineEdit*>("input-" + field->key)) {
                QTest::keyClicks(line, QStringLiteral("12"));
            } else if (auto* dropdown = form->findChild<ui::AppDropdown*>("dropdown-" + field->key)) {
                dropdown->openMenu();
                dropdown->pickIndex(0);
            } else {
                ADD_FAILURE() << "no editor for " << field->key.toStdString();
            }
            QCoreApplication::processEvents();
        }
    }
    QString countOn(const QString& kindId) const
    {
        auto* count = find<QLabel>(QStringLiteral("home-count-") + kindId);
        return count ? count->text() : QString();
    }
    data::RecordList stored(const models::TableItemKind& kind) { return await(kind.repo(*state->db()).getAll()); }

    DataHome dataHome;
    std::shared_ptr<MemoryKeyValueStore> store = std::make_shared<MemoryKeyValueStore>();
    std::shared_ptr<ManualScheduler> scheduler = [] {
        auto made = std::make_shared<ManualScheduler>();
        made->now = QDateTime(QDate(2026, 3, 5), QTime(9, 30));
        return made;
    }();
    std::unique_ptr<AppState> state;
    std::unique_ptr<QWidget> window;
    ui::OxvaleApp* root = nullptr;
};

TEST_F(NewUserWalkthrough, addsOneOfEachKindCountsThemChangesALotMarksAFirearmCleanedAndFindsItAllAfterARestart)
{
    const AppliedTheme theme(ui::Brightness::dark);
    start();
    ASSERT_EQ(root->screen(), Screen::pinSetup);
    enterPin(QStringLiteral("2468"));
    enterPin(QStringLiteral("2468"));
    ASSERT_TRUE(waitForScreen(Screen::startupNotice));
    find<QPushButton>(QStringLiteral("startup-notice-ack"))->click();
    ASSERT_TRUE(waitForScreen(Screen::unlocked));
    ASSERT_NE(home(), nullptr);

    for (const models::TableItemKind* kind : models::allKinds()) {
        SCOPED_TRACE(kind->id().toStdString());
        // Enter on the home page runs Add; the chooser's row for the kind opens its form.
        home()->setFocus();
        QTest::keyClick(home(), Qt::Key_Return);
        ASSERT_TRUE(QTest::qWaitFor([&] { return openPanel() != nullptr; }, 5000));
        openPanel()->findChild<QPushButton*>(QStringLiteral("add-") + kind->id())->click();
        auto* form = awaitPage<ui::ItemFormScreen>();
        ASSERT_NE(form, nullptr);
        ASSERT_TRUE(QTest::qWaitFor([form] { return form->isLoaded(); }, 10000));
        fillRequired(form, *kind);
        form->findChild<QPushButton*>(QStringLiteral("save-item"))->click();
        // The saved item's page takes the form's place.
        ASSERT_NE(awaitPage<ui::ItemDetailScreen>(), nullptr);
        EXPECT_EQ(stored(*kind).size(), 1u);
        navigator()->popToFirst();
        QCoreApplication::processEvents();
    }
    for (const models::TableItemKind* kind : models::allKinds())
        EXPECT_TRUE(QTest::qWaitFor([&] { return countOn(kind->id()) == QStringLiteral("1"); }, 5000)) << kind->id().toStdString();

    // The ammunition tile opens its list; the row's + opens the quantity panel in Add mode with
    // the keyboard in the amount. (The offscreen drop-down menus leave no window active.)
    QApplication::setActiveWindow(window.get());
    auto* tile = find<QWidget>(QStringLiteral("home-cell-ammo"));
    ASSERT_NE(tile, nullptr);
    QTest::mouseClick(tile, Qt::LeftButton, {}, QPoint(100, 20));
    auto* list = awaitPage<ui::ItemListScreen>();
    ASSERT_NE(list, nullptr);
    const data::Record lot = stored(models::ammoKind()).front();
    const QString lotId = lot.value(QStringLiteral("id")).toString();
    const qint64 before = data::quantityOf(lot);
    ui::AmmoCountControl* control = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] { return (control = list->findChild<ui::AmmoCountControl*>("count-" + lotId)) != nullptr; }, 5000));
    control->plusButton()->click();
    auto* panel = list->findChild<ui::AmmoAdjustPanel*>(QStringLiteral("adjust-") + lotId);
    ASSERT_NE(panel, nullptr);
    EXPECT_EQ(panel->mode(), ui::AmmoAdjustMode::add);
    EXPECT_TRUE(panel->findChild<QPushButton*>(QStringLiteral("ammo-adjust-mode-add"))->isChecked());
    EXPECT_TRUE(QTest::qWaitFor([&] { return QApplication::focusWidget() == panel->amountField(); }, 2000));
    QTest::keyClicks(panel->amountField(), QStringLiteral("5"));
    QTest::keyClick(panel->amountField(), Qt::Key_Return);
    ASSERT_TRUE(QTest::qWaitFor([&] { return data::quantityOf(stored(models::ammoKind()).front()) == before + 5; }, 5000));
    ASSERT_TRUE(QTest::qWaitFor([&] { return !list->adjustTargetId(); }, 5000));
    navigator()->popToFirst();
    QCoreApplication::processEvents();

    // The notifications tab lists the firearm without a cleaning date; Mark cleaned records it.
    home()->selectTab(1);
    QPushButton* markCleaned = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QPushButton* button : navigator()->findChildren<QPushButton*>())
            if (button->text() == QStringLiteral("Mark cleaned") && button->isVisible())
                return (markCleaned = button) != nullptr;
        return false;
    }, 5000));
    markCleaned->click();
    // The first row is the firearm's; the suppressor stays without a date.
    const auto cleaned = [this](const models::TableItemKind& kind) {
        return !stored(kind).front().value(QStringLiteral("lastCleanedDate")).isNull();
    };
    EXPECT_TRUE(QTest::qWaitFor([&] { return cleaned(models::firearmKind()); }, 5000));
    EXPECT_FALSE(cleaned(models::suppressorKind()));
    const QString rounds = formatInt(before + 5) + QStringLiteral(" rounds");

    // The second start opens behind the lock; the tiles count while it is up.
    start();
    ASSERT_EQ(root->screen(), Screen::locked);
    // The home screen is built behind the lock once the lock screen's first frame is out.
    ASSERT_TRUE(QTest::qWaitFor([&] { return navigator() && home(); }, 5000));
    EXPECT_FALSE(home()->isVisible());
    for (const models::TableItemKind* kind : models::allKinds())
        EXPECT_TRUE(QTest::qWaitFor([&] { return countOn(kind->id()) == QStringLiteral("1"); }, 5000)) << kind->id().toStdString();
    enterPin(QStringLiteral("2468"));
    ASSERT_TRUE(waitForScreen(Screen::unlocked));
    QCoreApplication::processEvents();
    ASSERT_TRUE(home()->isVisible());
    for (const models::TableItemKind* kind : models::allKinds()) {
        auto* count = find<QLabel>(QStringLiteral("home-count-") + kind->id());
        ASSERT_NE(count, nullptr) << kind->id().toStdString();
        EXPECT_EQ(count->text(), QStringLiteral("1")) << kind->id().toStdString();
        EXPECT_TRUE(shownInFull(count)) << kind->id().toStdString() << " count " << count->width() << "x" << count->height();
    }
    auto* ammoLine = find<QLabel>(QStringLiteral("home-ammo-line-ammo"));
    ASSERT_NE(ammoLine, nullptr);
    EXPECT_EQ(ammoLine->text(), rounds);
    EXPECT_TRUE(shownInFull(ammoLine)) << ammoLine->width() << "x" << ammoLine->height();
}

} // namespace
