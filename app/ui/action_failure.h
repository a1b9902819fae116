#pragma once

#include "app/util/user_error.h"

#include <QPointer>
#include <QString>

#include <exception>

class QWidget;

namespace ui {

class SnackHost;

// The one sentence of an action that failed for a reason the user cannot act on; the error
// itself goes to the diagnostic log.
inline const QString& actionFailedSentence = kCouldNotFinishSentence;

// Records the failure in the diagnostic log and, when context is still there, says sentence as a
// snack message. Every catch of a screen that tells the user about a failure goes through here,
// so the cause is in the log whatever sentence is shown.
void reportActionFailure(const QWidget* context, std::exception_ptr error,
                         const QString& sentence = actionFailedSentence);
// The same on a messenger taken earlier, for a screen that may be gone by then.
void reportActionFailure(const QPointer<SnackHost>& messenger, std::exception_ptr error,
                         const QString& sentence = actionFailedSentence);

} // namespace ui
