#pragma once

#include <QToolButton>

namespace ui {

// A chip: a small checkable button, outlined, filled while checked.
class Chip : public QToolButton {
    Q_OBJECT
public:
    explicit Chip(const QString& label, QWidget* parent = nullptr);
};

} // namespace ui
