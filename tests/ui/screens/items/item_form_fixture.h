#pragma once

#include "app/app_state.h"
#include "app/diagnostics.h"
#include "app/models/item_kind.h"
#include "app/ui/kit/snack.h"
#include "app/ui/screens/items/item_detail_screen.h"
#include "app/ui/screens/items/item_form_screen.h"
#include "app/ui/shell/navigator.h"
#include "app/ui/widgets/app_dropdown.h"
#include "app/ui/widgets/suggest_field.h"
#include "support/data_home.h"
#include "support/manual_scheduler.h"
#include "support/many_records.h"
#include "support/memory_key_value_store.h"
#include "support/wait_for.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTest>
#include <gtest/gtest.h>

#include <functional>
#include <memory>

// An unlocked collection in a private data folder (the real encrypted database), and a shown
// navigator of the window's size, on whose first page item forms open.
class ItemFormFixture : public ::testing::Test {
protected:
    DataHome home;
    std::shared_ptr<MemoryKeyValueStore> store = std::make_shared<MemoryKeyValueStore>();
    std::shared_ptr<ManualScheduler> scheduler = std::make_shared<ManualScheduler>();
    std::unique_ptr<AppState> state;
    QWidget* firstPage = new QWidget;
    std::unique_ptr<QWidget> window = std::make_unique<QWidget>();
    ui::Navigator* navigator = new ui::Navigator(firstPage, window.get());
    ui::SnackHost* snacks = nullptr;

    void SetUp() override
    {
        state = std::make_unique<AppState>(AppState::Options{store, scheduler->clock(), scheduler, 1000});
        await(state->init());
        ASSERT_TRUE(state->db());
        AppState::provide(window.get(), state.get());
        snacks = new ui::SnackHost(window.get());
        window->resize(1280, 720);
        navigator->resize(1280, 720);
        window->show();
        window->activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(window.get()));
    }
    void TearDown() override
    {
        window.reset();
        // Lets reads that closed pages started run to their end before the database goes.
        for (int round = 0; round < 20; ++round) {
            await(db().run([](data::Connection&) {}));
            QCoreApplication::processEvents();
        }
    }

    data::AppDatabase& db() { return *state->db(); }
    QString put(const models::TableItemKind& kind, data::Record record) { return await(kind.repo(db()).save(record)); }
    // Writes count firearms in one transaction, the i-th as row makes it.
    void addFirearms(int count, std::function<data::Record(int)> row)
    {
        saveMany(db(), models::firearmKind(), count, std::move(row));
    }
    data::RecordList all(const models::TableItemKind& kind) { return await(kind.repo(db()).getAll()); }

    // Pushes the item's page and waits until it shows the item.
    ui::ItemDetailScreen* openPage(const models::TableItemKind& kind, const QString& id)
    {
        auto* screen = new ui::ItemDetailScreen(*state, kind, id);
        navigator->push(screen);
        EXPECT_TRUE(QTest::qWaitFor([screen] { return screen->isLoaded(); }, 10000));
        QCoreApplication::processEvents();
        return screen;
    }
    // A firearm's page, shown and done with the reads its showing started.
    ui::ItemDetailScreen* settledPage(const QString& firearmId)
    {
        ui::ItemDetailScreen* screen = openPage(models::firearmKind(), firearmId);
        letPagesFollow();
        return screen;
    }
    // Lets the reads a write started deliver, and the pages take them and lay themselves out.
    void letPagesFollow()
    {
        for (int round = 0; round < 5; ++round) {
            await(db().run([](data::Connection&) {}));
            QTest::qWait(10);
        }
    }
    // Pushes a form and waits until its loads have been applied.
    ui::ItemFormScreen* open(const models::TableItemKind& kind, QSet<QString> highlight = {},
                             std::optional<data::Record> prefill = std::nullopt,
                             std::optional<data::Record> row = std::nullopt)
    {
        auto* form = new ui::ItemFormScreen(*state, kind, highlight, prefill, row);
        result = navigator->push(form);
        EXPECT_TRUE(QTest::qWaitFor([form] { return form->isLoaded(); }, 10000));
        return form;
    }
    QFuture<QVariant> result;

    template <class T = QWidget>
    T* find(const QString& name) const
    {
        return window->findChild<T*>(name);
    }
    QLineEdit* line(const QString& name) const { return find<QLineEdit>(name); }
    QLineEdit* suggestBox(const QString& key) const { return find<ui::SuggestField>("suggest-" + key)->lineEdit(); }
    ui::AppDropdown* dropdown(const QString& key) const { return find<ui::AppDropdown>("dropdown-" + key); }
    // Picks the entry with the label in the drop-down, as the user would.
    static void pick(ui::AppDropdown* control, const QString& label)
    {
        const QList<ui::AppDropdownItem>& items = control->items();
        for (int i = 0; i < items.size(); ++i) {
            if (items.at(i).label == label) {
                control->openMenu();
                control->pickIndex(i);
                QCoreApplication::processEvents();
                return;
            }
        }
        ADD_FAILURE() << "no entry " << label.toStdString();
    }
    static QStringList labels(const ui::AppDropdown* control)
    {
        QStringList out;
        for (const ui::AppDropdownItem& item : control->items())
            out << item.label;
        return out;
    }
    // The shown dialog's button with that text.
    QPushButton* dialogButton(const QString& text) const
    {
        for (QPushButton* button : window->findChildren<QPushButton*>()) {
            if (button->text() == text && button->isVisible())
                return button;
        }
        return nullptr;
    }
    bool waitForDialogButton(const QString& text) const
    {
        return QTest::qWaitFor([&] { return dialogButton(text) != nullptr; }, 5000);
    }
    void clickSave(ui::ItemFormScreen* form)
    {
        find<QPushButton>("save-item")->click();
        QTest::qWait(0);
        (void)form;
    }
};
