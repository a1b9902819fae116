#pragma once

#include <QString>

class QWidget;

namespace host {

// The activation token the desktop gave this start of the program, for its window to take the
// focus with: Wayland's (XDG_ACTIVATION_TOKEN) or else X11's startup id (DESKTOP_STARTUP_ID);
// empty when it gave none. Read before the toolkit starts, which may take it.
QString activationTokenOfThisStart();

// Hands the desktop the activation token it gave for the user's action that wants the window
// (a click on one of the program's notifications, a later start of the program), so that the
// window may take the focus from the program the user was in. In two steps around the window's
// own request to be raised and made active:
// - offerActivationToken, before it: the token goes where Wayland's toolkit takes it at the
//   window's next request to be made active (XDG_ACTIVATION_TOKEN);
// - useActivationToken, after it: on X11 the token is a startup id, whose "_TIME" part is the
//   moment of that action, sent with the window's own request to become active so that the window
//   manager weighs it by that moment; off Wayland the offered token is withdrawn again, so that
//   no program started later inherits it.
// Nothing for an empty token.
void offerActivationToken(const QString& token);
void useActivationToken(QWidget& window, const QString& token);

} // namespace host
