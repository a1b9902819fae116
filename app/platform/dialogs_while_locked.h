#pragma once

#include <QCoroTask>

#include <functional>

class QWidget;

namespace platform {

// The program's dialogs while it is locked. No window but the main one takes a key or shows a
// record while the lock screen is up:
// - At the lock (putAside), every other window of the program (file, print and question dialogs,
//   modal or not) goes out of sight, and so does every dialog of the desktop's own registered as
//   an OutsideDialog; menus and tooltips close. The main window gets the keyboard when the
//   program had it.
// - At the unlock (bringBack), each comes back as it was, where it was, the last modal one on
//   top with the keyboard; the others come back behind, without it. A dialog that the window
//   manager minimised with its window comes back shown. A main window minimised stays so until
//   the user brings it back.
// - A dialog asked for while locked waits, unshown, for the unlock (untilUnlocked).
// - An answer that reaches the program while locked (a dialog accepted just as the lock came, or
//   a desktop dialog that took a key before it was hidden) counts as cancelled: answerRefused
//   says so and remembers it, and the window tells the user after the unlock (takeRefused).
// Everything runs on the UI thread.
namespace dialogs_while_locked {

// Puts the windows aside; nothing when they are aside already.
void putAside(QWidget* mainWindow);
// Brings them back; nothing when they are not aside.
void bringBack();
bool areAside();

// Completes at once when the program is not locked, otherwise at the unlock.
QCoro::Task<> untilUnlocked();

// True, remembering it, when an answer that comes now must count as cancelled.
bool answerRefused();
// How many answers were refused since the last call; the count starts again.
int takeRefused();

// A dialog shown by the desktop in windows of its own (no widget of the program), registered for
// this object's life: hide runs at the lock, show at the unlock.
class OutsideDialog {
public:
    OutsideDialog(std::function<void()> hide, std::function<void()> show);
    ~OutsideDialog();
    OutsideDialog(const OutsideDialog&) = delete;
    OutsideDialog& operator=(const OutsideDialog&) = delete;
};

} // namespace dialogs_while_locked

} // namespace platform
