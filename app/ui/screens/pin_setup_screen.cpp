/*
 * Collects the first PIN in two entries and uses firstPin_ as its only step marker: empty means
 * the first entry is awaited, set means the confirmation is. The field's submitted signal and the
 * button both lead to submit(), which checks the format, moves between the steps and at last hands
 * the PIN to AppState. showStep() derives its texts from firstPin_, so it has to run after each
 * change of it.
 */
#include "app/ui/screens/pin_setup_screen.h"

#include "app/app_state.h"
#include "app/diagnostics.h"
#include "app/platform/host_capabilities.h"
#include "app/ui/kit/theme.h"
#include "app/ui/screens/lock_scaffold.h"
#include "app/ui/widgets/busy_button.h"
#include "app/ui/widgets/pin_field.h"
#include "app/util/user_error.h"

#include <QLabel>
#include <QPointer>
#include <QVBoxLayout>

namespace ui {

PinSetupScreen::PinSetupScreen(AppState& state, QWidget* parent)
    : QWidget(parent), state_(state),
      scaffold_(new LockScaffold(QStringLiteral("Create a PIN to protect your collection"))),
      field_(new PinField(QStringLiteral("New PIN"))),
      button_(new BusyButton(QStringLiteral("Continue"), "filled"))
{
    setObjectName(QStringLiteral("pinSetupScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(scaffold_);
    scaffold_->addControl(field_);
    scaffold_->addControl(button_, 16);
    auto* note = new QLabel(QStringLiteral("Your data is stored only on this device, encrypted. If you "
                                           "forget this PIN there is no way to recover it."));
    note->setWordWrap(true);
    note->setAlignment(Qt::AlignCenter);
    setTextStyle(note, TextStyle::bodySmall);
    scaffold_->addControl(note, 24);
    connect(field_, &PinField::submitted, this, [this](const QString& text) { runDetached(submit(text)); });
    connect(button_, &QPushButton::clicked, this, [this] { runDetached(submit(field_->text())); });
    setFocusProxy(field_);
}

void PinSetupScreen::showStep()
{
    scaffold_->setMessage(firstPin_ ? QStringLiteral("Enter the same PIN again to confirm")
                                    : QStringLiteral("Create a PIN to protect your collection"));
    field_->setLabel(firstPin_ ? QStringLiteral("Confirm PIN") : QStringLiteral("New PIN"));
    button_->setLabel(firstPin_ ? QStringLiteral("Set PIN") : QStringLiteral("Continue"));
}

void PinSetupScreen::freshField()
{
    field_->clear();
    field_->setFocus();
}

QCoro::Task<> PinSetupScreen::submit(QString text)
{
    if (busy_)
        co_return;
    // The format is checked on both steps and before the comparison, so a malformed confirmation
    // leaves firstPin_ alone: after 1234, an entry of 12 shows the error and the second step still
    // waits.
    if (!security::PinService::isValidFormat(text)) {
        field_->setErrorText(QStringLiteral("Use 4-8 digits"));
        co_return;
    }
    if (!firstPin_) {
        firstPin_ = text;
        field_->setErrorText(std::nullopt);
        showStep();
        freshField();
        co_return;
    }
    // A mismatch drops the first PIN as well: 1234 followed by 1243 leads back to the first step,
    // since nothing tells which of the two was meant.
    if (text != *firstPin_) {
        firstPin_.reset();
        field_->setErrorText(QStringLiteral("PINs did not match. Start again."));
        showStep();
        freshField();
        co_return;
    }

    // The screen can be destroyed while the PIN is being set; self is then null and keeps the code
    // after the await away from its members.
    QPointer<PinSetupScreen> self = this;
    busy_ = true;
    field_->setEnabled(false);
    button_->setBusy(true);
    try {
        co_await state_.setInitialPin(text);
    } catch (...) {
        // The user stays on the second step, reads why and can submit again; the error travels
        // on to the diagnostic log.
        if (self) {
            field_->setErrorText(sentenceFor(std::current_exception()));
            busy_ = false;
            field_->setEnabled(true);
            button_->setBusy(false);
        }
        throw;
    }
    // On success busy_ stays set, so a later submit returns at once. self is tested first because
    // state_ is read through this.
    if (self && platform::capabilitiesFor().hasBiometrics && state_.biometricsAvailable())
        co_await state_.setBiometricsEnabled(true);
}

} // namespace ui

#include "moc_pin_setup_screen.cpp"
