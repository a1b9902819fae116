// A new user's first session, driven as they would drive it on the dark theme: Add each kind
// from the home page, find the tiles counting them, open the ammunition tile and change the
// lot's count from its row, and mark a firearm cleaned from the notifications tab.

#include "ui/screens/home/home_fixture.h"

#include "app/data/repository.h"
#include "app/ui/screens/item_list/item_list_screen.h"
#include "app/ui/screens/items/item_detail_screen.h"
#include "app/ui/screens/items/item_form_screen.h"
#include "app/ui/widgets/ammo_adjust_panel.h"
#include "app/ui/widgets/ammo_count_control.h"
#include "app/ui/widgets/app_dropdown.h"
#include "app/ui/widgets/suggest_field.h"
#include "support/applied_theme.h"

#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QToolButton>

namespace {

class NewUserWalkthrough : public HomeFixture {
protected:
    template <class Page>
    Page* awaitPage()
    {
        Page* page = nullptr;
        (void)QTest::qWaitFor([&] { return (page = qobject_cast<Page*>(navigator->currentPage())) != nullptr; }, 10000);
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
    data::RecordList stored(const models::TableItemKind& kind) { return await(kind.repo(*state.db()).getAll()); }
};

TEST_F(NewUserWalkthrough, addsOneOfEachKindCountsThemChangesALotAndMarksAFirearmCleaned)
{
    const AppliedTheme theme(ui::Brightness::dark);
    for (const models::TableItemKind* kind : models::allKinds()) {
        SCOPED_TRACE(kind->id().toStdString());
        // Enter on the home page runs Add; the chooser's row for the kind opens its form.
        home->setFocus();
        QTest::keyClick(home, Qt::Key_Return);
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
        navigator->popToFirst();
        QCoreApplication::processEvents();
    }
    for (const models::TableItemKind* kind : models::allKinds())
        EXPECT_TRUE(QTest::qWaitFor([&] { return countOn(kind->id()) == QStringLiteral("1"); }, 5000)) << kind->id().toStdString();

    // The ammunition tile opens its list; the row's + opens the quantity panel in Add mode with
    // the keyboard in the amount. (The offscreen drop-down menus leave no window active.)
    QApplication::setActiveWindow(navigator.get());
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
    navigator->popToFirst();
    QCoreApplication::processEvents();

    // The notifications tab lists the firearm without a cleaning date; Mark cleaned records it.
    home->selectTab(1);
    QPushButton* markCleaned = nullptr;
    ASSERT_TRUE(QTest::qWaitFor([&] {
        for (QPushButton* button : navigator->findChildren<QPushButton*>())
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
}

} // namespace
