#pragma once

#include <QString>

namespace ui {

// The one sentence of an action that failed for a reason the user cannot act on; the error
// itself goes to the diagnostic log.
inline const QString actionFailedSentence = QStringLiteral("Could not finish this action.");

} // namespace ui
