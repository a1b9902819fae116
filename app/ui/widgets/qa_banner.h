#pragma once

#include <QWidget>

namespace ui {

// The constant strip that heads the home screen and the lock screens. Release builds draw
// nothing in it: it takes no space and no input.
class QaBanner : public QWidget {
    Q_OBJECT
public:
    explicit QaBanner(QWidget* parent = nullptr);
};

} // namespace ui
