#pragma once

#include "app/util/user_error.h"

#include <QString>

#include <exception>

class QWidget;

namespace ui {

// The one sentence of an action that failed for a reason the user cannot act on; the error
// itself goes to the diagnostic log.
inline const QString& actionFailedSentence = kCouldNotFinishSentence;

// Records the failure in the diagnostic log and, when context is still there, says
// actionFailedSentence as a snack message.
void reportActionFailure(const QWidget* context, std::exception_ptr error);

} // namespace ui
