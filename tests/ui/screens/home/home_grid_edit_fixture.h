#pragma once
// The home screen's grid in edit mode over the real collection: finding its parts, reading the
// stored layout back, and driving a tile with the mouse as a hand would.

#include "app/data/settings_repository.h"
#include "app/models/home_layout_store.h"
#include "app/ui/screens/home/home_grid.h"
#include "app/ui/screens/home/tile_editor.h"
#include "app/ui/widgets/row_presses.h"
#include "ui/screens/home/home_fixture.h"

#include <QMouseEvent>
#include <QWindow>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>

#include <chrono>

class HomeGridEditFixture : public HomeFixture {
protected:
    ui::HomeGrid* grid() const { return find<ui::HomeGrid>(QStringLiteral("home-grid")); }
    QWidget* tile(const QString& id) const { return find<QWidget>(QStringLiteral("home-cell-") + id); }
    bool shownTile(const QString& id) const
    {
        QWidget* found = tile(id);
        return found && found->isVisible();
    }
    ui::TileEditor* editor() const
    {
        auto* shown = find<ui::TileEditor>(QStringLiteral("tile-editor"));
        return shown && shown->isVisible() ? shown : nullptr;
    }
    QScrollArea* list() const { return find<QScrollArea>(QStringLiteral("home-collection")); }

    models::HomeLayout storedLayout() const
    {
        return await(state.db()->run([](data::Connection& connection) {
            return models::HomeLayout::decode(data::SettingsRepository::readOn(connection, models::kHomeLayoutKey));
        }));
    }
    // Waits until the stored layout satisfies the check.
    bool storedBecomes(const std::function<bool(const models::HomeLayout&)>& check) const
    {
        return QTest::qWaitFor([&] { return check(storedLayout()); }, 5000);
    }
    static const models::HomeSection* sectionOf(const models::HomeLayout& layout, const QString& id)
    {
        for (const models::HomeSection& section : layout.sections)
            if (section.id == id)
                return &section;
        return nullptr;
    }
    // The ids in reading order.
    static QStringList order(const models::HomeLayout& layout)
    {
        QStringList ids;
        for (const models::PlacedTile& placed : models::placeTiles(layout.normalized().sections))
            ids.append(placed.section.id);
        return ids;
    }

    void clickNamed(const QString& name)
    {
        auto* button = find<QAbstractButton>(name);
        ASSERT_NE(button, nullptr) << name.toStdString();
        ASSERT_TRUE(button->isVisible() && button->isEnabled()) << name.toStdString();
        button->click();
        QApplication::processEvents();
    }
    void startEditing()
    {
        await(models::saveHomeLayout(state.db(), models::HomeLayout::standard()));
        ASSERT_TRUE(QTest::qWaitFor([&] { return grid()->countOf(QStringLiteral("firearm")).has_value(); }, 5000));
        clickNamed(QStringLiteral("edit-home"));
        ASSERT_TRUE(grid()->isEditing());
    }

    static constexpr int holdMs = int(ui::RowPresses::holdTime.count());
    // Lets the time of a held press pass on the application's scheduler.
    void holdFor(int ms)
    {
        scheduler->advance(std::chrono::milliseconds(ms));
        QApplication::processEvents();
    }

    // Mouse events as the window system sends them to the widget the button went down on.
    static void mouse(QWidget* widget, QEvent::Type type, QPoint local, Qt::MouseButtons buttons)
    {
        QMouseEvent event(type, QPointF(local), QPointF(widget->mapToGlobal(local)), Qt::LeftButton, buttons,
                          Qt::NoModifier);
        QApplication::sendEvent(widget, &event);
        QApplication::processEvents();
    }
    // Presses the tile at its centre and moves the pointer in steps to the global point.
    static void pressAndMove(QWidget* tile, QPoint globalTarget, int steps = 8)
    {
        const QPoint start = tile->rect().center();
        mouse(tile, QEvent::MouseButtonPress, start, Qt::LeftButton);
        const QPoint from = tile->mapToGlobal(start);
        for (int i = 1; i <= steps; ++i) {
            const QPoint global = from + (globalTarget - from) * i / steps;
            mouse(tile, QEvent::MouseMove, tile->mapFromGlobal(global), Qt::LeftButton);
        }
    }
    static void release(QWidget* tile, QPoint globalAt)
    {
        QMouseEvent event(QEvent::MouseButtonRelease, QPointF(tile->mapFromGlobal(globalAt)), QPointF(globalAt),
                          Qt::LeftButton, Qt::NoButton, Qt::NoModifier);
        QApplication::sendEvent(tile, &event);
        QApplication::processEvents();
    }
};
