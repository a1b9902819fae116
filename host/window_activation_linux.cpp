/*
 * Carries the desktop's permission to take the focus from the program's environment to its window.
 * The token is a plain string that the caller keeps between the calls; the process environment is
 * the only state shared here. On X11 it becomes a property of the window and a timed message to
 * the window manager, while on Wayland the toolkit does that work.
 */
#include "host/window_activation_linux.h"

#include <QGuiApplication>
#include <QtGui/qguiapplication_platform.h>
#include <QRegularExpression>
#include <QWidget>

#include <xcb/xcb.h>

#include <cstdlib>

namespace host {

namespace {

// Where Wayland's toolkit looks for the token when a window asks to be made active.
constexpr char waylandTokenVariable[] = "XDG_ACTIVATION_TOKEN";

// Waits for the server's answer, one round trip a call. The 0 has a missing atom created, and the
// reply is the caller's to free.
xcb_atom_t atomNamed(xcb_connection_t* connection, const char* name)
{
    const xcb_intern_atom_cookie_t asked = xcb_intern_atom(connection, 0, uint16_t(qstrlen(name)), name);
    xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(connection, asked, nullptr);
    const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
    std::free(reply);
    return atom;
}

// The X server's time of the user's action, which a startup id carries at its end; 0 when it
// carries none.
quint32 startupIdTime(const QString& token)
{
    // An id that ends in "_TIME12345" gives 12345; a number too large for 32 bits gives 0, like no
    // number.
    static const QRegularExpression timeAtEnd(QStringLiteral("_TIME(\\d+)$"));
    const QRegularExpressionMatch match = timeAtEnd.match(token);
    return match.hasMatch() ? match.captured(1).toUInt() : 0;
}

void activateOnX11(QWidget& window, const QString& token)
{
    auto* x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    const quint32 time = startupIdTime(token);
    // Without a time nothing is sent, not even the startup id.
    if (!x11 || !x11->connection() || time == 0)
        return;
    xcb_connection_t* connection = x11->connection();
    const xcb_window_t id = xcb_window_t(window.winId());
    const QByteArray startupId = token.toUtf8();
    xcb_change_property(connection, XCB_PROP_MODE_REPLACE, id, atomNamed(connection, "_NET_STARTUP_ID"),
                        atomNamed(connection, "UTF8_STRING"), 8, uint32_t(startupId.size()), startupId.constData());

    xcb_client_message_event_t request = {};
    request.response_type = XCB_CLIENT_MESSAGE;
    request.format = 32;
    request.window = id;
    request.type = atomNamed(connection, "_NET_ACTIVE_WINDOW");
    request.data.data32[0] = 1; // from an application
    request.data.data32[1] = time;
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    // The message goes to the root window, where the window manager receives such requests through
    // these two masks.
    xcb_send_event(connection, 0, screen->root,
                   XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&request));
    xcb_flush(connection);
}

} // namespace

QString activationTokenOfThisStart()
{
    for (const char* variable : {waylandTokenVariable, "DESKTOP_STARTUP_ID"}) {
        const QString token = qEnvironmentVariable(variable);
        if (!token.isEmpty())
            return token;
    }
    return {};
}

void offerActivationToken(const QString& token)
{
    if (!token.isEmpty())
        qputenv(waylandTokenVariable, token.toUtf8());
}

void useActivationToken(QWidget& window, const QString& token)
{
    if (token.isEmpty())
        return;
    const QString system = QGuiApplication::platformName();
    if (system == QLatin1String("wayland"))
        return;
    qunsetenv(waylandTokenVariable);
    if (system == QLatin1String("xcb"))
        activateOnX11(window, token);
}

} // namespace host
