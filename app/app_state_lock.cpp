// AppState: locking and unlocking, and the stored lock preferences of its AutoLock.
#include "app/app_state.h"

#include "app/models/list_rows.h"
#include "app/platform/host_capabilities.h"
#include "app/preference_keys.h"
#include "app/preference_values.h"
#include "app/security/read_all.h"
#include "app/state/auto_lock.h"
#include "app/state/device_preferences.h"

#include <algorithm>
#include <iterator>


namespace {

// Accepts exactly the values in idleLockChoices. Because 0 (off) is in that list it passes, while
// 7 or a negative number does not.
bool isIdleLockChoice(int minutes)
{
    return std::find(std::begin(AppState::idleLockChoices), std::end(AppState::idleLockChoices),
                     minutes)
           != std::end(AppState::idleLockChoices);
}

} // namespace

QCoro::Task<> AppState::loadLockSettings()
{
    // The three reads are asked for at once.
    QCoro::Task<QHash<QString, std::optional<QString>>> reading = security::readAll(
        store_, {QString::fromLatin1(preferenceKeys::lockMinimize), QString::fromLatin1(preferenceKeys::lockSession),
                 QString::fromLatin1(preferenceKeys::idleLockMinutes)});
    const QHash<QString, std::optional<QString>> texts = co_await std::move(reading);
    const auto text = [&texts](const char* key) { return texts.value(QString::fromLatin1(key)); };
    // Only a text that isFlagOff recognises turns this lock off; any other answer from the store
    // leaves it on. The session lock below follows the same rule.
    autoLock_->setLockOnMinimize(!preferenceValues::isFlagOff(text(preferenceKeys::lockMinimize)));
    autoLock_->setLockOnSessionLock(!preferenceValues::isFlagOff(text(preferenceKeys::lockSession)));
    const std::optional<int> minutes = preferenceValues::wholeNumber(text(preferenceKeys::idleLockMinutes));
    // The optional is tested for presence, not for its value, so a stored 0 is kept as off. A text
    // that gives no number, or one outside the choices such as 7, becomes 10.
    autoLock_->setIdleMinutes(minutes && isIdleLockChoice(*minutes) ? *minutes : 10);
}

void AppState::lock()
{
    // Only an unlocked state may become locked: replacing needsPinSetup would ask for a PIN that
    // was never set, and replacing loading or error would hide the start-up's result. A repeated
    // call also sends no second signal.
    if (status_ != AppStatus::unlocked)
        return;
    status_ = AppStatus::locked;
    autoLock_->stopIdleTimer();
    notifyListeners();
}

QCoro::Task<security::PinResult> AppState::unlockWithPin(QString pin)
{
    const security::PinResult result = co_await pins_.verify(std::move(pin));
    if (result.check == security::PinCheck::ok) {
        // The status changes before noteActivity because AutoLock asks, through the callback it
        // got in the constructor, whether the state is unlocked.
        status_ = AppStatus::unlocked;
        noteActivity();
        notifyListeners();
        // Comes after the signal so that reads the screens start in answer to it are asked for
        // first.
        readListRowsAhead();
    }
    co_return result;
}

void AppState::readListRowsAhead()
{
    if (!database_)
        return;
    // Not awaited: a read that fails leaves its marks for the list's own read, which reports it.
    for (const models::TableItemKind* kind : models::allKinds())
        models::keepListRows(*database_, *kind);
}

QCoro::Task<> AppState::setInitialPin(QString pin)
{
    // Awaited before the status changes: if storing the PIN throws, the state stays as it was and
    // nothing is unlocked.
    co_await pins_.setPin(std::move(pin));
    status_ = AppStatus::unlocked;
    noteActivity();
    notifyListeners();
}

// Both callers take false as a refusal: unlocking leaves the status alone, and enabling leaves the
// setting unchanged.
QCoro::Task<bool> AppState::authenticateBiometric(QString reason)
{
    Q_UNUSED(reason);
    // No host of this build offers biometric authentication.
    co_return false;
}

QCoro::Task<bool> AppState::unlockWithBiometrics()
{
    if (!biometricsEnabled_ || !platform::capabilitiesFor().hasBiometrics)
        co_return false;
    QCoro::Task<bool> authenticating = withoutAutoLock<bool>(
        [this]() -> QCoro::Task<bool> { co_return co_await authenticateBiometric(QStringLiteral("Unlock Quelbrook")); });
    const bool passed = co_await std::move(authenticating);
    if (passed) {
        status_ = AppStatus::unlocked;
        noteActivity();
        notifyListeners();
    }
    co_return passed;
}

QCoro::Task<bool> AppState::setBiometricsEnabled(bool on)
{
    if (!platform::capabilitiesFor().hasBiometrics)
        co_return false;
    // Only switching on needs a confirmation; switching off goes straight to the write.
    if (on) {
        QCoro::Task<bool> authenticating = withoutAutoLock<bool>([this]() -> QCoro::Task<bool> {
            co_return co_await authenticateBiometric(QStringLiteral("Confirm to enable biometric unlock"));
        });
        const bool confirmed = co_await std::move(authenticating);
        if (!confirmed)
            co_return false;
    }
    biometricsEnabled_ = on;
    co_await write(preferenceKeys::biometrics, preferenceValues::flagText(on));
    notifyListeners();
    co_return true;
}

QCoro::Task<> AppState::setIdleLockMinutes(int minutes)
{
    autoLock_->setIdleMinutes(isIdleLockChoice(minutes) ? minutes : 10);
    // Saves the period AutoLock now reports rather than the argument, so a request for 7, passed
    // on as 10, is not stored as 7.
    co_await write(preferenceKeys::idleLockMinutes, QString::number(autoLock_->idleMinutes()));
    noteActivity();
    notifyListeners();
}

QCoro::Task<> AppState::setLockOnMinimize(bool on)
{
    // Set before the write is awaited, so the new choice already applies while the store is still
    // answering.
    autoLock_->setLockOnMinimize(on);
    co_await write(preferenceKeys::lockMinimize, preferenceValues::flagText(on));
    notifyListeners();
}

QCoro::Task<> AppState::setLockOnSessionLock(bool on)
{
    autoLock_->setLockOnSessionLock(on);
    co_await write(preferenceKeys::lockSession, preferenceValues::flagText(on));
    notifyListeners();
}
