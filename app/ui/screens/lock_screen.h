#pragma once

#include "app/util/scheduler.h"

#include <QCoroTask>
#include <QWidget>

#include <memory>

class AppState;

namespace ui {

class BusyButton;
class LockScaffold;
class PinField;

// The PIN entry while the application is locked. Every lock shows a fresh one.
class LockScreen : public QWidget {
    Q_OBJECT
public:
    explicit LockScreen(AppState& state, QWidget* parent = nullptr);
    ~LockScreen() override;

    PinField* pinField() const { return field_; }
    BusyButton* unlockButton() const { return unlock_; }
    bool isBusy() const { return busy_; }

    // Checks the entered text; nothing when it is empty or a check is running.
    QCoro::Task<> submit(QString text);

private:
    void setBusy(bool busy);
    void setMessage(const std::optional<QString>& message);

    AppState& state_;
    LockScaffold* scaffold_;
    PinField* field_;
    BusyButton* unlock_;
    bool busy_ = false;
    std::unique_ptr<ScheduledCall> lockoutTimer_;
};

} // namespace ui
