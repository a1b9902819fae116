#pragma once

#include <QString>

class QWidget;

namespace host {

// Hands the desktop the activation token it gave for the user's action that wants the window
// (a click on one of the program's notifications), so that the window may take the focus from
// the program the user was in: on Wayland the compositor's token, which the toolkit uses at the
// window's next activation; on X11 a startup id, whose "_TIME" part is the moment of that action,
// sent with the window's own request to become active so that the window manager weighs it by
// that moment. Nothing for an empty token or on another display system.
void useActivationToken(QWidget& window, const QString& token);

} // namespace host
