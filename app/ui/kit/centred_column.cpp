#include "app/ui/kit/centred_column.h"

#include <QHBoxLayout>
#include <QScrollArea>
#include <QVBoxLayout>

namespace ui {

namespace {

constexpr int margin = 24;

} // namespace

QVBoxLayout* centredColumn(QWidget* page, int width, bool centreVertically)
{
    auto* outer = new QVBoxLayout(page);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);
    auto* scroll = new QScrollArea(page);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    // The page's controls are the stops; the page scrolls to the one that has the keyboard, and
    // takes the keys they leave alone (Page Down) as they reach it.
    scroll->setFocusPolicy(Qt::NoFocus);
    outer->addWidget(scroll);
    auto* canvas = new QWidget;
    QVBoxLayout* layout = unscrolledCentredColumn(canvas, width, centreVertically);
    scroll->setWidget(canvas);
    return layout;
}

QVBoxLayout* unscrolledCentredColumn(QWidget* canvas, int width, bool centreVertically)
{
    auto* vertical = new QVBoxLayout(canvas);
    vertical->setContentsMargins(margin, margin, margin, margin);
    if (centreVertically)
        vertical->addStretch(1);
    auto* column = new QWidget(canvas);
    column->setMaximumWidth(width);
    // The column takes the width up to its maximum; the sides share what is left.
    auto* row = new QHBoxLayout;
    row->addStretch(1);
    row->addWidget(column, 100);
    row->addStretch(1);
    vertical->addLayout(row);
    vertical->addStretch(1);
    auto* layout = new QVBoxLayout(column);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    return layout;
}

} // namespace ui
