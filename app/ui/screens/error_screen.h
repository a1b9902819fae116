#pragma once

#include <QWidget>

class AppState;

namespace ui {

// Stands in for the application when its start-up failed: the sentence of the failure, "Try
// again", and after a missing database key the offer of a new empty collection.
class ErrorScreen : public QWidget {
    Q_OBJECT
public:
    explicit ErrorScreen(AppState& state, QWidget* parent = nullptr);
};

} // namespace ui
