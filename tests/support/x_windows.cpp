/*
 * Looks at and acts on an X display through xcb for the tests. The free functions, apart from
 * typeOnXKeyboard, which runs a program instead, each open a connection of their own and drop it
 * on return, so nothing is shared between calls. A display that cannot be reached gives false, 0
 * or an empty list. XCoverWindow keeps its connection for as long as it lives, because the X
 * server by default removes a client's windows when its connection ends. The helpers taking a raw
 * connection need one that connectTo has found working.
 */
#include "support/x_windows.h"

#include <QProcess>
#include <QStandardPaths>

#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>
#include <memory>

namespace {

// xcb hands over replies allocated with malloc, so free must release them. A null reply means the
// request failed, for instance because the window is already gone.
template <class T>
using Reply = std::unique_ptr<T, decltype(&std::free)>;
using XConnection = std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)>;

XConnection connectTo(const QByteArray& display)
{
    // xcb_connect returns an object even when it fails, so the error has to be asked for.
    // Resetting disconnects that object and leaves callers a plain null check.
    XConnection connection(xcb_connect(display.constData(), nullptr), &xcb_disconnect);
    if (xcb_connection_has_error(connection.get()))
        connection.reset();
    return connection;
}

xcb_window_t rootOf(xcb_connection_t* connection)
{
    // Takes the first screen, whichever screen number the display name carries.
    return xcb_setup_roots_iterator(xcb_get_setup(connection)).data->root;
}

xcb_atom_t atom(xcb_connection_t* connection, const char* name)
{
    // The 0 asks the server to create the atom if nobody has used the name yet, so an unknown name
    // still yields a usable atom.
    Reply<xcb_intern_atom_reply_t> reply(
        xcb_intern_atom_reply(connection, xcb_intern_atom(connection, 0, uint16_t(std::strlen(name)), name), nullptr),
        &std::free);
    return reply ? reply->atom : xcb_atom_t(XCB_ATOM_NONE);
}

QByteArray propertyOf(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property)
{
    // The length counts 32-bit units, so at most 4096 bytes are read. A property that is not set
    // gives a reply of length zero and so an empty array.
    Reply<xcb_get_property_reply_t> reply(
        xcb_get_property_reply(connection,
                               xcb_get_property(connection, 0, window, property, XCB_GET_PROPERTY_TYPE_ANY, 0, 1024),
                               nullptr),
        &std::free);
    if (!reply)
        return {};
    // The bytes are copied, since the reply is freed on return.
    return QByteArray(static_cast<const char*>(xcb_get_property_value(reply.get())),
                      xcb_get_property_value_length(reply.get()));
}

quint32 pidOf(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property)
{
    const QByteArray value = propertyOf(connection, window, property);
    quint32 pid = 0;
    // Accepts exactly four bytes; a missing property or one of another size leaves 0.
    if (value.size() == sizeof pid)
        std::memcpy(&pid, value.constData(), sizeof pid);
    return pid;
}

QList<XWindow> shownWindows(xcb_connection_t* c)
{
    const xcb_atom_t wmName = atom(c, "_NET_WM_NAME");
    const xcb_atom_t wmPid = atom(c, "_NET_WM_PID");
    // Only direct children of the root are listed, and the server gives them in stacking order,
    // bottom first.
    Reply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, rootOf(c)), nullptr), &std::free);
    QList<XWindow> shown;
    if (!tree)
        return shown;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        Reply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr), &std::free);
        // A window can vanish between the tree query and this one; its attributes are then null
        // and it is left out.
        if (attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE)
            shown.append({children[i], propertyOf(c, children[i], wmName), pidOf(c, children[i], wmPid)});
    }
    return shown;
}

} // namespace

bool closeXWindow(const QByteArray& display, const QByteArray& title)
{
    const XConnection connection = connectTo(display);
    if (!connection)
        return false;
    xcb_connection_t* c = connection.get();
    const xcb_atom_t protocols = atom(c, "WM_PROTOCOLS");
    const xcb_atom_t deleteWindow = atom(c, "WM_DELETE_WINDOW");
    for (const XWindow& window : shownWindows(c)) {
        // Titles must match byte for byte; of several equal ones the lowest in the stack is taken.
        if (window.title != title)
            continue;
        xcb_client_message_event_t message = {};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window.id;
        message.type = protocols;
        message.data.data32[0] = deleteWindow;
        message.data.data32[1] = XCB_CURRENT_TIME;
        // With an empty event mask the server delivers the message to the client that created the
        // window.
        xcb_send_event(c, 0, window.id, XCB_EVENT_MASK_NO_EVENT, reinterpret_cast<const char*>(&message));
        // Requests are buffered and the connection closes on return, so without the flush the
        // message could be lost. True means it was sent, not that the window has closed.
        xcb_flush(c);
        return true;
    }
    return false;
}

bool windowManagerRuns(const QByteArray& display)
{
    const XConnection connection = connectTo(display);
    return connection
           && !propertyOf(connection.get(), rootOf(connection.get()), atom(connection.get(), "_NET_SUPPORTING_WM_CHECK"))
                   .isEmpty();
}

bool xWindowMapped(const QByteArray& display, quint32 window)
{
    const XConnection connection = connectTo(display);
    if (!connection)
        return false;
    Reply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(connection.get(), xcb_get_window_attributes(connection.get(), window), nullptr),
        &std::free);
    // A mapped window inside an unmapped parent counts here, whereas shownWindows asks for
    // viewable ones.
    return attributes && attributes->map_state != XCB_MAP_STATE_UNMAPPED;
}

quint32 focusedXWindow(const QByteArray& display)
{
    const XConnection connection = connectTo(display);
    if (!connection)
        return 0;
    Reply<xcb_get_input_focus_reply_t> focus(
        xcb_get_input_focus_reply(connection.get(), xcb_get_input_focus(connection.get()), nullptr), &std::free);
    // None and PointerRoot are no window.
    return focus && focus->focus > XCB_INPUT_FOCUS_POINTER_ROOT ? focus->focus : 0;
}

bool typeOnXKeyboard(const QByteArray& display, const QStringList& keys)
{
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("xdotool"));
    if (tool.isEmpty())
        return false;
    QProcess typing;
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    // Changes DISPLAY for the child process only; this process keeps its own.
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    typing.setProcessEnvironment(environment);
    typing.start(tool, QStringList{QStringLiteral("key"), QStringLiteral("--delay"), QStringLiteral("20")} + keys);
    // Also false when the tool does not start or runs longer than ten seconds.
    return typing.waitForFinished(10000) && typing.exitStatus() == QProcess::NormalExit && typing.exitCode() == 0;
}

QList<XWindow> shownXWindows(const QByteArray& display)
{
    const XConnection connection = connectTo(display);
    return connection ? shownWindows(connection.get()) : QList<XWindow>();
}

XCoverWindow::XCoverWindow(const QByteArray& display, const QByteArray& title) : connection_(connectTo(display))
{
    // Without a connection window_ stays 0, which id() then returns.
    if (!connection_)
        return;
    xcb_connection_t* c = connection_.get();
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(c)).data;
    window_ = xcb_generate_id(c);
    const uint32_t background = screen->black_pixel;
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window_, screen->root, 0, 0, screen->width_in_pixels,
                      screen->height_in_pixels, 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen->root_visual,
                      XCB_CW_BACK_PIXEL, &background);
    xcb_change_property(c, XCB_PROP_MODE_REPLACE, window_, atom(c, "_NET_WM_NAME"), atom(c, "UTF8_STRING"), 8,
                        uint32_t(title.size()), title.constData());
    xcb_map_window(c, window_);
    // X refuses the focus to a window that is not viewable, so the mapping comes first. When the
    // window goes, the focus reverts to PointerRoot, which focusedXWindow reports as 0.
    xcb_set_input_focus(c, XCB_INPUT_FOCUS_POINTER_ROOT, window_, XCB_CURRENT_TIME);
    // The answer is not used: it arrives only after the server has handled the requests before it,
    // so the constructor does not return while they are still under way.
    Reply<xcb_get_input_focus_reply_t> synced(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr),
                                              &std::free);
}

XCoverWindow::~XCoverWindow()
{
    if (connection_ && window_)
        xcb_destroy_window(connection_.get(), window_);
    // Sends the buffered destroy request before the member's deleter disconnects.
    if (connection_)
        xcb_flush(connection_.get());
}
