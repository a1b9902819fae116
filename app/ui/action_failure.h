#pragma once

#include <QString>

#include <exception>

class QWidget;

namespace ui {

// The one sentence of an action on an item that failed without a sentence of its own.
inline const QString actionFailedMessage = QStringLiteral("Could not finish this action.");

// Records the failure in the diagnostic log and, when context is still there, says
// actionFailedMessage as a snack message.
void reportActionFailure(const QWidget* context, std::exception_ptr error);

} // namespace ui
