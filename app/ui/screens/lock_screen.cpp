/*
 * Sends a PIN from the field or the Unlock button through submit(), which leaves the check to
 * AppState and turns the result into a message. Biometric unlocking goes straight to AppState and
 * shows no result here. The busy state keeps a second PIN check from starting while one is
 * awaited.
 */
#include "app/ui/screens/lock_screen.h"

#include "app/app_state.h"
#include "app/diagnostics.h"
#include "app/ui/kit/buttons.h"
#include "app/ui/kit/icons.h"
#include "app/ui/kit/theme.h"
#include "app/ui/screens/lock_scaffold.h"
#include "app/ui/widgets/busy_button.h"
#include "app/ui/widgets/pin_field.h"

#include <QPointer>
#include <QTimer>
#include <QVBoxLayout>

namespace ui {

namespace {

const QString checkFailedMessage = QStringLiteral("The PIN could not be checked. Try again.");

// Whole seconds plus one, so the text never promises 0 s: 400 ms gives 1 s, 4200 ms gives 5 s and
// exactly 5000 ms gives 6 s.
QString lockoutMessage(std::chrono::milliseconds remaining)
{
    return QStringLiteral("Too many attempts. Try again in ")
           + QString::number(remaining.count() / 1000 + 1) + QStringLiteral(" s");
}

} // namespace

LockScreen::LockScreen(AppState& state, QWidget* parent)
    : QWidget(parent), state_(state), scaffold_(new LockScaffold(QStringLiteral("Enter your PIN"))),
      field_(new PinField(QStringLiteral("PIN"))),
      unlock_(new BusyButton(QStringLiteral("Unlock"), "filled"))
{
    setObjectName(QStringLiteral("lockScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold_);
    scaffold_->addControl(field_);
    scaffold_->addControl(unlock_, 16);
    connect(field_, &PinField::submitted, this, [this](const QString& text) { runDetached(submit(text)); });
    connect(unlock_, &QPushButton::clicked, this, [this] { runDetached(submit(field_->text())); });

    if (state_.biometricsEnabled()) {
        auto* biometrics = new BusyButton(QStringLiteral("Use biometrics"), "outlined");
        biometrics->setIcon(makeIcon(Icon::fingerprint, currentTheme().scheme.primary));
        scaffold_->addControl(biometrics, 8);
        // The inner coroutine takes the state as a parameter and captures nothing. Its closure is
        // a temporary that is gone once the call first suspends, so captures would dangle, while
        // parameters live on in the coroutine's frame.
        connect(biometrics, &QPushButton::clicked, this, [this] { runDetached([](AppState& s) -> QCoro::Task<> { co_await s.unlockWithBiometrics(); }(state_)); });
        // One attempt once the screen is up.
        QTimer::singleShot(0, this, [this] {
            // Having this screen as the timer's context object means that nothing runs if the
            // screen is destroyed before the event loop gets here.
            runDetached([](AppState& s) -> QCoro::Task<> { co_await s.unlockWithBiometrics(); }(state_));
        });
    }
    setFocusProxy(field_);
}

LockScreen::~LockScreen() = default;

void LockScreen::setBusy(bool busy)
{
    busy_ = busy;
    field_->setEnabled(!busy);
    unlock_->setBusy(busy);
    // The biometrics button exists only when biometrics are enabled and has no member of its own,
    // so it is found by type.
    for (auto* button : findChildren<BusyButton*>()) {
        if (button != unlock_)
            button->setEnabled(!busy);
    }
}

void LockScreen::setMessage(const std::optional<QString>& message)
{
    field_->setErrorText(message);
}

// The text is taken by value because the coroutine outlives the signal that delivered it.
QCoro::Task<> LockScreen::submit(QString text)
{
    if (text.isEmpty() || busy_)
        co_return;
    // The screen may be destroyed while the check is awaited, so no member is touched afterwards
    // until self has been tested.
    QPointer<LockScreen> self = this;
    setBusy(true);
    // Stays empty when the check throws, which tells a failed check from a wrong PIN.
    std::optional<security::PinResult> result;
    try {
        result = co_await state_.unlockWithPin(text);
    } catch (...) {
        // The error goes to the diagnostic log; the user can try again.
        DiagnosticLog::record(std::current_exception(), QString());
    }
    if (!self)
        co_return;
    field_->clear();
    // Must come before the setFocus() calls below, as a disabled field cannot take the focus.
    setBusy(false);
    if (!result) {
        setMessage(checkFailedMessage);
        field_->setFocus();
        co_return;
    }
    switch (result->check) {
    case security::PinCheck::ok:
        // The screen is on its way out; the keyboard goes back to where it was before the lock.
        setMessage(std::nullopt);
        co_return;
    case security::PinCheck::wrong:
        setMessage(QStringLiteral("Wrong PIN"));
        break;
    case security::PinCheck::lockedOut: {
        // A lockout without a remaining time counts as 0 ms and so reads "1 s".
        const auto remaining = result->remaining.value_or(std::chrono::milliseconds(0));
        setMessage(lockoutMessage(remaining));
        lockoutTimer_.reset();
        // The timer just removes the message; the field is already enabled again during the
        // lockout. The callback tests self in case the screen has gone by then.
        lockoutTimer_ = state_.scheduler().schedule(remaining, [self] {
            if (self)
                self->setMessage(std::nullopt);
        });
        break;
    }
    }
    field_->setFocus();
}

} // namespace ui

#include "moc_lock_screen.cpp"
