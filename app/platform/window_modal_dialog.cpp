#include "app/platform/window_modal_dialog.h"

#include "app/platform/dialogs_while_locked.h"

#include <QCoroFuture>
#include <QDialog>
#include <QFuture>
#include <QPointer>
#include <QPromise>

#include <memory>

namespace platform {

QCoro::Task<int> showWindowModal(QDialog* dialog, std::function<void(int)> atClose)
{
    // The answer is given when the dialog is gone, so it comes however the dialog ends.
    auto promise = std::make_shared<QPromise<int>>();
    auto result = std::make_shared<int>(QDialog::Rejected);
    promise->start();
    QObject::connect(dialog, &QDialog::finished, dialog, [dialog, result, atClose](int finished) {
        *result = finished;
        if (atClose)
            atClose(finished);
        dialog->deleteLater();
    });
    QObject::connect(dialog, &QObject::destroyed, [promise, result] {
        promise->addResult(*result);
        promise->finish();
    });
    QFuture<int> future = promise->future();
    // Asked for while the program is locked, the dialog waits for the unlock.
    const QPointer<QDialog> shown = dialog;
    QCoro::Task<> unlocked = dialogs_while_locked::untilUnlocked();
    co_await std::move(unlocked);
    if (!shown)
        co_return co_await future;
    dialog->setWindowModality(dialog->parentWidget() ? Qt::WindowModal : Qt::ApplicationModal);
    // Sized before it is shown, so that it is centred at the size it shows with.
    dialog->ensurePolished();
    dialog->adjustSize();
    dialog->show();
    dialog->raise();
    dialog->activateWindow();
    co_return co_await future;
}

} // namespace platform
