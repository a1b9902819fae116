#pragma once

#include <QCoroTask>
#include <QWidget>

#include <optional>

class AppState;

namespace ui {

class BusyButton;
class LockScaffold;
class PinField;

// The first PIN, in two steps on one screen: enter it, then enter it again.
class PinSetupScreen : public QWidget {
    Q_OBJECT
public:
    explicit PinSetupScreen(AppState& state, QWidget* parent = nullptr);

    PinField* pinField() const { return field_; }
    BusyButton* submitButton() const { return button_; }
    LockScaffold* scaffold() const { return scaffold_; }
    bool isConfirming() const { return firstPin_.has_value(); }
    bool isBusy() const { return busy_; }

    QCoro::Task<> submit(QString text);

private:
    void showStep();
    void freshField();

    AppState& state_;
    LockScaffold* scaffold_;
    PinField* field_;
    BusyButton* button_;
    std::optional<QString> firstPin_;
    bool busy_ = false;
};

} // namespace ui
