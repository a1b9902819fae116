#include "app/ui/screens/home/home_grid.h"

#include "app/ui/screens/home/grid_spots.h"
#include "app/ui/screens/home/section_tile.h"
#include "app/ui/widgets/row_presses.h"

#include <QApplication>
#include <QGraphicsDropShadowEffect>
#include <QMouseEvent>
#include <QPointer>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>

// The home grid's mouse gestures: a press and release taps a tile, holding it down outside edit
// mode opens edit mode, and in edit mode a press and move drags it, with a live preview of where
// it lands and the list scrolling while it is held near the list's top or bottom edge.
namespace ui {

std::optional<HomeGrid::Cell> HomeGrid::slotFor(const QString& id, QPoint globalTopLeft) const
{
    if (canvas_->width() < 1)
        return std::nullopt;
    const auto found = std::find_if(layout_.sections.begin(), layout_.sections.end(),
                                    [&](const models::HomeSection& s) { return s.id == id; });
    if (found == layout_.sections.end())
        return std::nullopt;
    const int w = found->width;
    const double colWidth = columnWidthFor(canvas_->width());
    const QPointF centre = QPointF(canvas_->mapFromGlobal(globalTopLeft)) +
                           QPointF((colWidth * w + (w - 1) * gap) / 2.0, rowHeight() / 2.0);
    return cellAt(centre, w, canvas_->width(), rowHeight(), layout_.normalized().rowCount());
}

void HomeGrid::setScrollArea(QScrollArea* list)
{
    if (list_)
        list_->viewport()->removeEventFilter(this);
    list_ = list;
    if (list_)
        list_->viewport()->installEventFilter(this);
}

// A tile's presses are the grid's rows' (RowPresses): a tap opens it, or its editor in edit mode,
// and holding it down outside edit mode opens edit mode with its editor. A press that no tile,
// button or field took reaches the list's view: held down outside edit mode, it opens edit mode
// without an editor. In edit mode a tile pressed and moved is dragged.
bool HomeGrid::eventFilter(QObject* watched, QEvent* event)
{
    if (list_ && watched == list_->viewport()) {
        presses_->hear(list_->viewport(), event);
        return false;
    }
    auto* tile = qobject_cast<SectionTile*>(watched);
    if (!tile || !tiles_.contains(tile->section().id))
        return QWidget::eventFilter(watched, event);
    const QString id = tile->section().id;
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() == Qt::LeftButton) {
            pressGlobal_ = mouse->globalPosition().toPoint();
            grabOffset_ = mouse->position().toPoint();
            tile->setFocus(Qt::MouseFocusReason);
        }
        return presses_->take(tile, event);
    }
    case QEvent::MouseMove: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        const QPoint global = mouse->globalPosition().toPoint();
        if (!dragId_) {
            // The drag starts as soon as the pointer drags the tile.
            const bool drags = editing_ && presses_->pressedOn() == tile && (mouse->buttons() & Qt::LeftButton) &&
                               (global - pressGlobal_).manhattanLength() >= QApplication::startDragDistance();
            if (!drags) {
                presses_->take(tile, event);
                return true;
            }
            presses_->drop();
            beginDrag(id);
        } else if (!(mouse->buttons() & Qt::LeftButton)) {
            return true;
        }
        const bool inside = !list_ || list_->viewport()->rect().contains(list_->viewport()->mapFromGlobal(global));
        if (inside) {
            hoverAt(global - grabOffset_);
        } else {
            // Outside the list the drag has left the grid: no landing cell, no scrolling.
            dragPoint_ = global - grabOffset_;
            autoScroll_->stop();
            if (hover_) {
                hover_.reset();
                placeAll();
            }
            moveDragImage();
        }
        return true;
    }
    case QEvent::MouseButtonRelease: {
        auto* mouse = static_cast<QMouseEvent*>(event);
        if (mouse->button() != Qt::LeftButton || !dragId_)
            return presses_->take(tile, event);
        const QPoint global = mouse->globalPosition().toPoint();
        const bool inside = !list_ || list_->viewport()->rect().contains(list_->viewport()->mapFromGlobal(global));
        drop(global - grabOffset_, inside);
        return true;
    }
    default:
        return presses_->take(tile, event) || QWidget::eventFilter(watched, event);
    }
}

void HomeGrid::beginDrag(const QString& id)
{
    dragId_ = id;
    if (selectedId_) {
        selectedId_.reset();
        syncEditor();
    }
    if (SectionTile* tile = tiles_.value(id)) {
        tile->setMode(true, true);
        auto* shadow = new QGraphicsDropShadowEffect(tile);
        shadow->setBlurRadius(16);
        shadow->setOffset(0, 8);
        shadow->setColor(QColor(0, 0, 0, 110));
        tile->setGraphicsEffect(shadow);
        tile->setCursor(Qt::ClosedHandCursor);
        tile->raise();
    }
    for (SectionTile* other : std::as_const(tiles_))
        if (other->section().id != id)
            other->setMode(true, false);
}

void HomeGrid::hoverAt(QPoint globalTopLeft)
{
    if (!dragId_)
        return;
    dragPoint_ = globalTopLeft;
    const std::optional<Cell> cell = slotFor(*dragId_, globalTopLeft);
    if (cell != hover_) {
        hover_ = cell;
        placeAll();
    } else {
        moveDragImage();
    }
    updateAutoScroll();
}

void HomeGrid::moveDragImage()
{
    if (!dragId_ || !dragPoint_)
        return;
    if (SectionTile* tile = tiles_.value(*dragId_))
        tile->move(canvas_->mapFromGlobal(*dragPoint_));
}

void HomeGrid::drop(QPoint globalTopLeft, bool inside)
{
    if (!dragId_)
        return;
    const QString id = *dragId_;
    const std::optional<Cell> computed = slotFor(id, globalTopLeft);
    const std::optional<Cell> hovered = hover_;
    endDrag();
    if (!inside)
        return; // dropped outside the list: the drag is cancelled
    if (const std::optional<Cell> cell = computed ? computed : hovered)
        save(layout_.moveTile(id, cell->first, cell->second));
}

void HomeGrid::endDrag()
{
    autoScroll_->stop();
    dragPoint_.reset();
    if (!dragId_ && !hover_)
        return;
    if (dragId_)
        if (SectionTile* tile = tiles_.value(*dragId_)) {
            tile->setGraphicsEffect(nullptr);
            tile->setMode(editing_, false);
            tile->setCursor(editing_ ? Qt::OpenHandCursor : Qt::PointingHandCursor);
        }
    dragId_.reset();
    hover_.reset();
    placeAll();
}

int HomeGrid::currentDirection() const
{
    if (!list_ || !dragPoint_)
        return 0;
    QWidget* box = list_->viewport();
    const double y = box->mapFromGlobal(*dragPoint_).y() + rowHeight() / 2.0;
    return autoScrollDirection(y, box->height());
}

void HomeGrid::updateAutoScroll()
{
    if (!list_)
        return;
    if (currentDirection() == 0)
        autoScroll_->stop();
    else if (!autoScroll_->isActive())
        autoScroll_->start();
}

void HomeGrid::autoScrollTick()
{
    if (!isVisible() || !dragPoint_ || !list_) {
        autoScroll_->stop();
        return;
    }
    const int direction = currentDirection();
    if (direction == 0) {
        autoScroll_->stop();
        return;
    }
    QScrollBar* bar = list_->verticalScrollBar();
    const int next = std::clamp(bar->value() + direction * autoScrollStep, bar->minimum(), bar->maximum());
    if (next == bar->value())
        return;
    bar->setValue(next);
    if (dragId_) {
        const std::optional<Cell> cell = slotFor(*dragId_, *dragPoint_);
        if (cell != hover_) {
            hover_ = cell;
            placeAll();
        }
        moveDragImage();
    }
}

} // namespace ui
