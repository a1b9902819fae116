#pragma once
// An item list over the real encrypted database on a shown navigator, with helpers that act on
// its rows as the user would (click, Ctrl+click) and read them through the model.

#include "app/models/home_layout.h"
#include "app/ui/screens/item_list/item_list_model.h"
#include "app/ui/screens/item_list/item_list_screen.h"
#include "ui/screens/items/item_form_fixture.h"

#include <QListView>
#include <QMouseEvent>
#include <QTabBar>
#include <QToolButton>

class ItemListFixture : public ItemFormFixture {
protected:
    ui::ItemListScreen* openList(const models::TableItemKind& kind, std::optional<QString> type = std::nullopt,
                                 std::optional<QString> caliber = std::nullopt)
    {
        models::HomeSection section;
        section.id = QStringLiteral("s1");
        section.kindId = kind.id();
        section.type = std::move(type);
        section.caliber = std::move(caliber);
        ui::ItemListScreen* screen = pushList(kind, section);
        EXPECT_TRUE(QTest::qWaitFor([screen] { return screen->isLoaded(); }, 5000));
        return screen;
    }
    // The list of the section shown, without waiting for its rows.
    ui::ItemListScreen* pushList(const models::TableItemKind& kind, const models::HomeSection& section)
    {
        auto* screen = new ui::ItemListScreen(*state, kind, section);
        navigator->push(screen);
        return screen;
    }
    // Waits for the list's rows to become these ids, in this order.
    static bool awaitRows(ui::ItemListScreen* screen, const QStringList& ids)
    {
        return QTest::qWaitFor([&] { return rowIds(screen) == ids; }, 5000);
    }
    static QStringList rowIds(ui::ItemListScreen* screen)
    {
        QStringList ids;
        ui::ItemListModel* model = screen->model();
        for (int i = 0; i < model->rowCount(); ++i)
            ids << model->index(i).data(ui::ItemListModel::idRole).toString();
        return ids;
    }
    static QModelIndex rowOf(ui::ItemListScreen* screen, const QString& id)
    {
        ui::ItemListModel* model = screen->model();
        for (int i = 0; i < model->rowCount(); ++i)
            if (model->index(i).data(ui::ItemListModel::keyRole).toString() == QStringLiteral("item-") + id)
                return model->index(i);
        return {};
    }
    static void click(ui::ItemListScreen* screen, const QString& id, Qt::KeyboardModifiers modifiers = Qt::NoModifier)
    {
        const QModelIndex index = rowOf(screen, id);
        ASSERT_TRUE(index.isValid()) << id.toStdString();
        QListView* list = screen->listView();
        list->scrollTo(index);
        QTest::mouseClick(list->viewport(), Qt::LeftButton, modifiers, list->visualRect(index).center() - QPoint(60, 0));
    }
    // Selects the rows one by one with Ctrl+click.
    static void select(ui::ItemListScreen* screen, const QStringList& ids)
    {
        for (const QString& id : ids)
            click(screen, id, Qt::ControlModifier);
    }
    // The bulk action of the actions menu, triggered as from the menu.
    static void menuEntry(ui::ItemListScreen* screen, const QString& id)
    {
        auto* action = screen->findChild<QAction*>(id);
        ASSERT_NE(action, nullptr) << id.toStdString();
        ASSERT_TRUE(action->isEnabled()) << id.toStdString();
        action->trigger();
    }
    template <class T = QPushButton>
    static T* shown(ui::ItemListScreen* screen, const QString& name)
    {
        for (T* widget : screen->findChildren<T*>(name))
            if (widget->isVisibleTo(screen))
                return widget;
        return nullptr;
    }
    static bool awaitShown(ui::ItemListScreen* screen, const QString& name)
    {
        return QTest::qWaitFor([&] { return shown<QWidget>(screen, name) != nullptr; }, 5000);
    }
    // Waits for the shown button of that name to be enabled, then clicks it.
    static bool press(ui::ItemListScreen* screen, const QString& name)
    {
        QAbstractButton* button = nullptr;
        if (!QTest::qWaitFor([&] { return (button = shown<QAbstractButton>(screen, name)) && button->isEnabled(); }, 5000))
            return false;
        button->click();
        return true;
    }
    static QString undoMessage(ui::ItemListScreen* screen)
    {
        auto* label = shown<QLabel>(screen, QStringLiteral("undo-message"));
        return label ? label->text() : QString();
    }
};
