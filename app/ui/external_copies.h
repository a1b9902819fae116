#pragma once

#include "app/data/external_copy.h"

#include <QDateTime>

namespace ui {

// The temporary copies handed to other programs during this run. On Linux the opener returns
// before the other program has read its copy, so a copy stays until the window is active again
// at least copyLifetimeSeconds after it was made, and every copy goes at exit.
inline constexpr qint64 copyLifetimeSeconds = 30;

// Remembers a copy made at that moment.
void keepExternalCopy(const data::ExternalCopy& copy, const QDateTime& made);
// Removes the copies made before the moment; gives how many went.
int removeExternalCopiesMadeBefore(const QDateTime& moment);

} // namespace ui
