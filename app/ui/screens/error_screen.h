#pragma once

#include <QCoroTask>
#include <QWidget>

class AppState;
class QLabel;

namespace ui {

// Stands in for the application when its start-up failed: the sentence of the failure, "Try
// again", and after a missing database key the offer of a new empty collection.
class ErrorScreen : public QWidget {
    Q_OBJECT
public:
    explicit ErrorScreen(AppState& state, QWidget* parent = nullptr);

private:
    // Starts a new empty collection; a failure is said under the buttons (and logged).
    QCoro::Task<> startFresh(AppState& state);

    QLabel* failure_ = nullptr;
};

} // namespace ui
