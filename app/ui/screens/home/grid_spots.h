#pragma once

#include <QAbstractButton>
#include <QWidget>

#include <utility>

namespace ui {

// A free half of a row of the home grid in edit mode: a faint rounded box with an add sign that
// adds a section there. Enter, Return and Space press it.
class PlusSlot : public QAbstractButton {
public:
    // The cell as row and column.
    PlusSlot(std::pair<int, int> cell, QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
};

// Where a dragged tile will land: a rounded box outlined in the primary colour. Mouse events pass
// through it.
class LandingSpot : public QWidget {
public:
    explicit LandingSpot(QWidget* parent);

protected:
    void paintEvent(QPaintEvent* event) override;
};

} // namespace ui
