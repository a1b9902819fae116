#include "app/ui/widgets/rows_view.h"

#include "app/ui/kit/current_row_keeper.h"
#include "app/ui/kit/discard.h"

#include <QAbstractButton>
#include <QApplication>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTimer>

#include <algorithm>
#include <limits>

namespace ui {

RowsView::RowsView(QWidget* parent) : QListView(parent)
{
    setFrameShape(QFrame::NoFrame);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    setVerticalScrollMode(QAbstractItemView::ScrollPerPixel);
    setSelectionMode(QAbstractItemView::NoSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setResizeMode(QListView::Adjust);
    setMouseTracking(true);
    viewport()->setAutoFillBackground(false);
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (chosen(index))
            emit rowChosen(index);
    });
}

void RowsView::fitToRows(int maxHeight)
{
    fitted_ = true;
    maxHeight_ = maxHeight;
    setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    updateGeometries();
}

void RowsView::setRowWidgets(RowWidgetMaker make)
{
    dropRowWidgets(0, -1);
    make_ = std::move(make);
    placeLater();
}

QWidget* RowsView::rowWidget(int row) const
{
    return model() ? indexWidget(model()->index(row, 0, rootIndex())) : nullptr;
}

QWidget* RowsView::rowWidgetShown(const QModelIndex& index)
{
    if (!index.isValid() || index.model() != model())
        return nullptr;
    scrollTo(index);
    placeRowWidgets();
    return indexWidget(index);
}

QModelIndex RowsView::focusedRow() const
{
    QWidget* focus = QApplication::focusWidget();
    for (const auto& [row, widget] : withWidgets_)
        if (row.isValid() && widget && (widget == focus || widget->isAncestorOf(focus)))
            return row;
    return {};
}

void RowsView::setChosenRows(RowTest chosen)
{
    chosen_ = std::move(chosen);
}

bool RowsView::chosen(const QModelIndex& index) const
{
    return index.isValid() && (index.flags() & Qt::ItemIsEnabled) && (!chosen_ || chosen_(index));
}

void RowsView::setModel(QAbstractItemModel* model)
{
    if (QAbstractItemModel* before = this->model())
        disconnect(before, nullptr, this, nullptr);
    QListView::setModel(model);
    if (!model)
        return;
    keepCurrentRow(this);
    connect(model, &QAbstractItemModel::rowsInserted, this, &RowsView::placeLater);
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] {
        dropRowWidgets(0, std::numeric_limits<int>::max());
        placeLater();
    });
    connect(model, &QAbstractItemModel::rowsMoved, this, &RowsView::placeLater);
    connect(model, &QAbstractItemModel::layoutChanged, this, &RowsView::placeLater);
    connect(model, &QAbstractItemModel::modelReset, this, &RowsView::placeLater);
    placeLater();
}

void RowsView::rowsAboutToBeRemoved(const QModelIndex& parent, int start, int end)
{
    // The widget of a row that goes is let go with it, and the focus would go on past the view:
    // it comes to the view first, on that row, which then hands it to the row after.
    if (rowWidgetFocused() && parent == rootIndex()) {
        QWidget* focus = QApplication::focusWidget();
        for (const auto& [row, widget] : withWidgets_) {
            if (!row.isValid() || row.row() < start || row.row() > end || !widget ||
                (widget != focus && !widget->isAncestorOf(focus)))
                continue;
            setCurrentIndex(row);
            setFocus(Qt::OtherFocusReason);
            break;
        }
    }
    QListView::rowsAboutToBeRemoved(parent, start, end);
}

void RowsView::reset()
{
    // Every row's widget is let go: the focus on one comes to the view.
    if (rowWidgetFocused())
        setFocus(Qt::OtherFocusReason);
    QListView::reset();
}

bool RowsView::rowWidgetFocused() const
{
    QWidget* focus = QApplication::focusWidget();
    return focus && focus != this && isAncestorOf(focus);
}

void RowsView::keyPressEvent(QKeyEvent* event)
{
    const int key = event->key();
    // Keys a row's widget passed on are not the row's.
    if (QApplication::focusWidget() != this) {
        QListView::keyPressEvent(event);
        return;
    }
    if ((key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space) && event->modifiers() == Qt::NoModifier) {
        const QModelIndex current = currentIndex();
        if (chosen(current)) {
            emit rowChosen(current);
            event->accept();
            return;
        }
    }
    QListView::keyPressEvent(event);
}

bool RowsView::edit(const QModelIndex&, EditTrigger, QEvent*)
{
    // Rows are not edited in place; a row's widget takes the keyboard by Tab only, not whenever
    // its row becomes current.
    return false;
}

void RowsView::mouseMoveEvent(QMouseEvent* event)
{
    QListView::mouseMoveEvent(event);
    const QModelIndex index = indexAt(event->position().toPoint());
    viewport()->setCursor(chosen(index) ? Qt::PointingHandCursor : Qt::ArrowCursor);
}

bool RowsView::focusNextPrevChild(bool next)
{
    if (rowWidgetFocused()) {
        // From a row's widget: to its next button or the one before, else on past the view, or
        // back to it.
        if (focusWithinRow(next))
            return true;
        if (next)
            return focusPastView();
        setFocus(Qt::BacktabFocusReason);
        return true;
    }
    if (next) {
        if (QWidget* target = focusTargetOn(currentIndex())) {
            target->setFocus(Qt::TabFocusReason);
            return true;
        }
        return focusPastView();
    }
    return QListView::focusNextPrevChild(next);
}

bool RowsView::focusPastView()
{
    for (QWidget* next = nextInFocusChain(); next && next != this; next = next->nextInFocusChain()) {
        if (isAncestorOf(next) || next->window() != window() || !next->isVisible() || !next->isEnabled() ||
            !(next->focusPolicy() & Qt::TabFocus))
            continue;
        next->setFocus(Qt::TabFocusReason);
        return true;
    }
    return false;
}

namespace {

// The parts of a row's widget that Tab comes to, in order: the widget itself or its buttons. A
// disabled button (a row's Review with nothing to review) takes no focus: Tab goes past it.
std::vector<QWidget*> focusParts(QWidget* holder)
{
    if (holder->focusPolicy() & Qt::TabFocus)
        return holder->isEnabled() ? std::vector<QWidget*>{holder} : std::vector<QWidget*>{};
    std::vector<QWidget*> parts;
    for (QWidget* child : holder->findChildren<QWidget*>())
        if (child->isVisibleTo(holder) && child->isEnabled() && (child->focusPolicy() & Qt::TabFocus))
            parts.push_back(child);
    return parts;
}

} // namespace

QWidget* RowsView::focusTargetOn(const QModelIndex& index, bool last) const
{
    QWidget* holder = index.isValid() ? indexWidget(index) : nullptr;
    if (!holder)
        return nullptr;
    const std::vector<QWidget*> parts = focusParts(holder);
    if (parts.empty())
        return nullptr;
    return last ? parts.back() : parts.front();
}

QWidget* RowsView::focusedRowWidget() const
{
    QWidget* focus = QApplication::focusWidget();
    for (const auto& [row, widget] : withWidgets_)
        if (widget && (widget == focus || widget->isAncestorOf(focus)))
            return widget;
    return nullptr;
}

bool RowsView::focusWithinRow(bool next)
{
    QWidget* holder = focusedRowWidget();
    if (!holder)
        return false;
    const std::vector<QWidget*> parts = focusParts(holder);
    const auto at = std::find_if(parts.begin(), parts.end(), [](QWidget* part) {
        return part == QApplication::focusWidget() || part->isAncestorOf(QApplication::focusWidget());
    });
    if (at == parts.end())
        return false;
    if (next ? at + 1 == parts.end() : at == parts.begin())
        return false;
    // Not as Shift+Tab: the filter below takes a Backtab arrival for one from past the view.
    (next ? *(at + 1) : *(at - 1))->setFocus(next ? Qt::TabFocusReason : Qt::OtherFocusReason);
    return true;
}

void RowsView::updateGeometries()
{
    QListView::updateGeometries();
    if (fitted_) {
        const int height = std::min(maxHeight_, std::max(0, contentsSize().height()) + 2 * frameWidth());
        if (height != this->height() || minimumHeight() != maximumHeight())
            setFixedHeight(height);
    }
    placeLater();
}

void RowsView::currentChanged(const QModelIndex& current, const QModelIndex& previous)
{
    QListView::currentChanged(current, previous);
    if (!fitted_ || !current.isValid() || !hasFocus())
        return;
    // The page around the view scrolls to the row the keyboard moved to.
    for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
        auto* area = qobject_cast<QScrollArea*>(up);
        if (!area || !area->widget() || !area->widget()->isAncestorOf(this))
            continue;
        const QRect row = visualRect(current);
        const QPoint centre = viewport()->mapTo(area->widget(), row.center());
        area->ensureVisible(centre.x(), centre.y(), 0, row.height() / 2 + 8);
        break;
    }
}

void RowsView::scrollContentsBy(int dx, int dy)
{
    QListView::scrollContentsBy(dx, dy);
    placeRowWidgets();
}

void RowsView::showEvent(QShowEvent* event)
{
    QListView::showEvent(event);
    followPageScrolling();
    placeLater();
}

void RowsView::resizeEvent(QResizeEvent* event)
{
    QListView::resizeEvent(event);
    placeLater();
}

void RowsView::moveEvent(QMoveEvent* event)
{
    QListView::moveEvent(event);
    placeLater();
}

void RowsView::followPageScrolling()
{
    // The rows in sight change when a page around the view scrolls, or when the view or anything
    // around it moves or changes size.
    for (QWidget* up = parentWidget(); up; up = up->parentWidget()) {
        up->installEventFilter(this);
        auto* area = qobject_cast<QAbstractScrollArea*>(up);
        if (!area)
            continue;
        QScrollBar* bar = area->verticalScrollBar();
        if (std::find(followed_.begin(), followed_.end(), bar) != followed_.end())
            continue;
        followed_.emplace_back(bar);
        connect(bar, &QScrollBar::valueChanged, this, &RowsView::placeRowWidgets);
    }
}

void RowsView::placeLater()
{
    if (placeQueued_ || !make_)
        return;
    placeQueued_ = true;
    QTimer::singleShot(0, this, [this] {
        placeQueued_ = false;
        placeRowWidgets();
    });
}

QRect RowsView::inSight() const
{
    // The viewport's rectangle, cut by every widget around it (the page's scroll area).
    if (!viewport()->isVisible())
        return {};
    QRect sight = viewport()->rect();
    QPoint offset;
    for (const QWidget* at = viewport(); !at->isWindow() && at->parentWidget(); at = at->parentWidget()) {
        offset -= at->pos();
        sight &= QRect(offset, at->parentWidget()->size());
    }
    return sight;
}

void RowsView::placeRowWidgets()
{
    if (!make_ || !model())
        return;
    const QRect sight = inSight();
    const int rows = model()->rowCount(rootIndex());
    int first = 0;
    int last = -1;
    if (!sight.isEmpty() && rows > 0) {
        const QModelIndex top = indexAt(QPoint(sight.left() + 1, sight.top()));
        const QModelIndex bottom = indexAt(QPoint(sight.left() + 1, sight.bottom()));
        first = top.isValid() ? top.row() : 0;
        last = bottom.isValid() ? bottom.row() : rows - 1;
    }
    dropRowWidgets(first, last);
    for (int row = first; row <= last; ++row) {
        const QModelIndex index = model()->index(row, 0, rootIndex());
        if (indexWidget(index))
            continue;
        QWidget* widget = make_(index);
        if (!widget)
            continue;
        setIndexWidget(index, widget);
        withWidgets_.emplace_back(index, widget);
        ++made_;
        for (QWidget* part : widget->findChildren<QWidget*>())
            part->installEventFilter(this);
        widget->installEventFilter(this);
    }
    // After a change of width the view places its widgets by the rows' former width.
    updateEditorGeometries();
}

void RowsView::dropRowWidgets(int first, int last)
{
    std::erase_if(withWidgets_, [&](const auto& held) {
        const auto& [row, widget] = held;
        const bool gone = !row.isValid();
        if (!gone && row.row() >= first && row.row() <= last)
            return false;
        if (!gone)
            setIndexWidget(row, nullptr); // the view lets it go later
        // The focus on a widget scrolled out of sight stays in the view, not on past it.
        if (widget && (widget == QApplication::focusWidget() || widget->isAncestorOf(QApplication::focusWidget())))
            setFocus(Qt::OtherFocusReason);
        // Taken out of the view at once, so that it is found no more.
        if (widget)
            discard(widget);
        return true;
    });
}

bool RowsView::eventFilter(QObject* watched, QEvent* event)
{
    auto* widget = qobject_cast<QWidget*>(watched);
    if (!widget || !isAncestorOf(widget)) {
        // Something around the view moved or changed size.
        if (event->type() == QEvent::Resize || event->type() == QEvent::Move)
            placeLater();
        return QListView::eventFilter(watched, event);
    }
    // A part of a row's widget.
    if (event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (auto* button = qobject_cast<QAbstractButton*>(widget); button && (key == Qt::Key_Return || key == Qt::Key_Enter)) {
            button->click();
            return true;
        }
    }
    if (event->type() == QEvent::FocusIn && static_cast<QFocusEvent*>(event)->reason() == Qt::BacktabFocusReason) {
        // Shift+Tab from past the view comes into a row's widget by the focus chain: it goes to
        // the current row's widget instead (its last button), or to the view.
        QWidget* holder = indexWidget(currentIndex());
        if (!holder || (widget != holder && !holder->isAncestorOf(widget))) {
            if (QWidget* target = focusTargetOn(currentIndex(), true))
                target->setFocus(Qt::BacktabFocusReason);
            else
                setFocus(Qt::BacktabFocusReason);
        }
    }
    return QListView::eventFilter(watched, event);
}

} // namespace ui

#include "moc_rows_view.cpp"
