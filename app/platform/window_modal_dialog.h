#pragma once

#include <QCoroTask>

#include <functional>

class QDialog;

namespace platform {

// Shows the dialog in a window of its own, modal to the window it belongs to (its parent's
// window; to every window of the program when it has no parent): while it is open nothing of
// that window takes input, neither the pointer nor keys and shortcuts. Completes with the
// dialog's result once it has closed and been deleted. atClose runs as it closes, with the
// result, while what it holds can still be read. A dialog destroyed while open (its window
// going away) completes as rejected, without atClose. Asked for while the program is locked, the
// dialog is shown at the unlock (dialogs_while_locked).
QCoro::Task<int> showWindowModal(QDialog* dialog, std::function<void(int)> atClose = {});

} // namespace platform
