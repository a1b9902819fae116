#pragma once

#include <QScrollArea>

namespace ui {

// The administration tab: the report, record and data entries in three headed sections, each
// a tile that opens its screen.
class AdminScreen : public QScrollArea {
    Q_OBJECT
public:
    explicit AdminScreen(QWidget* parent = nullptr);
};

} // namespace ui
