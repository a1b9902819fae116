/*
 * Builds the page for a failed start once, from what the state says at that moment: the error
 * sentence, a button that runs the state's init() again and, when the key is missing, one that
 * starts a new collection. Both actions are coroutines started detached from a click.
 */
#include "app/ui/screens/error_screen.h"

#include "app/app_state.h"
#include "app/diagnostics.h"
#include "app/ui/kit/buttons.h"
#include "app/ui/kit/theme.h"
#include "app/ui/screens/lock_scaffold.h"
#include "app/ui/shell/enter_presses.h"
#include "app/util/user_error.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QVBoxLayout>

namespace ui {

ErrorScreen::ErrorScreen(AppState& state, QWidget* parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("errorScreen"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* scaffold = new LockScaffold(QStringLiteral("Something went wrong"));
    layout->addWidget(scaffold);

    auto* sentence = new QLabel(state.errorMessage().value_or(QStringLiteral("Unknown error")));
    sentence->setObjectName(QStringLiteral("errorSentence"));
    sentence->setWordWrap(true);
    sentence->setAlignment(Qt::AlignCenter);
    scaffold->addControl(sentence);

    auto* retry = filledButton(QStringLiteral("Try again"));
    scaffold->addControl(retry, 24);
    // The state is captured by reference, so it has to outlive this screen.
    connect(retry, &QPushButton::clicked, this, [&state] { runDetached(state.init()); });
    retry->setFocusPolicy(Qt::StrongFocus);
    setFocusProxy(retry);
    pressOnEnter(this, retry);

    // failure_ is made only in this branch. startFresh() uses it without a null check, so it may
    // be connected only here.
    if (state.keyMissing()) {
        auto* fresh = outlinedButton(QStringLiteral("Start a new empty collection"));
        scaffold->addControl(fresh, 8);
        connect(fresh, &QPushButton::clicked, this, [this, &state] { runDetached(startFresh(state)); });
        auto* note = new QLabel(QStringLiteral("The unreadable data is moved aside, not deleted."));
        note->setWordWrap(true);
        note->setAlignment(Qt::AlignCenter);
        setTextStyle(note, TextStyle::bodySmall);
        scaffold->addControl(note, 8);
        failure_ = new QLabel;
        failure_->setObjectName(QStringLiteral("actionFailure"));
        failure_->setWordWrap(true);
        failure_->setAlignment(Qt::AlignCenter);
        failure_->hide();
        scaffold->addControl(failure_, 8);
    }
}

QCoro::Task<> ErrorScreen::startFresh(AppState& state)
{
    // The screen may be deleted while the coroutine waits, so after the await its members are
    // reached only through this guarded pointer.
    QPointer<ErrorScreen> self = this;
    try {
        QCoro::Task<> starting = state.startFresh();
        co_await starting;
    } catch (...) {
        if (self) {
            self->failure_->setText(sentenceFor(std::current_exception()));
            self->failure_->show();
        }
        // Thrown on so that the detached runner learns of the failure too, even when the screen is
        // gone.
        throw;
    }
}

} // namespace ui

#include "moc_error_screen.cpp"
