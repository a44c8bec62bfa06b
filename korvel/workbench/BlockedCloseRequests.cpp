/*
 * Two filters on the application object, both installed by the constructor, catch the requests.
 * The native one compares X client messages with two atoms looked up at construction, and the
 * other picks Alt+F4 out of the key presses. Both hand the window to closeLater() and return true,
 * which keeps the event from going further. Where the atoms stay 0, the native filter passes
 * everything on; the key filter needs no atoms.
 */
#include "workbench/BlockedCloseRequests.h"

#include <QApplication>
#include <QKeyEvent>
#include <QMenu>
#include <QTimer>
#include <QWidget>
#include <QWindow>

#ifdef KORVEL_XCB
#include <xcb/xcb.h>

#include <cstdlib>
#include <cstring>

namespace {

// The server's number of the atom of that name, asked over a connection of
// our own: atoms are the same for every client of the display.
quint32 internAtom(xcb_connection_t *connection, const char *name)
{
    // The 0 has the server create the atom if no client has yet, so a 0 result means the request
    // failed.
    const xcb_intern_atom_cookie_t cookie = xcb_intern_atom(connection, 0, quint16(std::strlen(name)), name);
    xcb_intern_atom_reply_t *reply = xcb_intern_atom_reply(connection, cookie, nullptr);
    const quint32 atom = reply ? reply->atom : 0;
    std::free(reply);
    return atom;
}

} // namespace
#endif

BlockedCloseRequests::BlockedCloseRequests(QWidget *window)
    : m_window(window)
{
#ifdef KORVEL_XCB
    if (QGuiApplication::platformName() == QLatin1String("xcb")) {
        xcb_connection_t *connection = xcb_connect(nullptr, nullptr);
        if (!xcb_connection_has_error(connection)) {
            m_protocols = internAtom(connection, "WM_PROTOCOLS");
            m_deleteWindow = internAtom(connection, "WM_DELETE_WINDOW");
        }
        // xcb_connect() returns an object even when it fails, so it is released on both paths.
        xcb_disconnect(connection);
    }
#endif
    QCoreApplication::instance()->installNativeEventFilter(this);
    QCoreApplication::instance()->installEventFilter(this);
}

BlockedCloseRequests::~BlockedCloseRequests()
{
    QCoreApplication::instance()->removeNativeEventFilter(this);
}

bool BlockedCloseRequests::nativeEventFilter(const QByteArray &eventType, void *message, long *)
{
#ifdef KORVEL_XCB
    if (!m_deleteWindow || !m_window || eventType != "xcb_generic_event_t")
        return false;
    const auto *event = static_cast<const xcb_generic_event_t *>(message);
    // The top bit marks an event sent by another client, as a window manager's request is: 0xa1
    // masked gives 33, XCB_CLIENT_MESSAGE.
    if ((event->response_type & 0x7f) != XCB_CLIENT_MESSAGE)
        return false;
    const auto *request = static_cast<const xcb_client_message_event_t *>(message);
    // A window that is not blocked is left to Qt, which closes it itself; taking the request here
    // too would ask twice.
    if (request->window != m_window->internalWinId() || request->type != m_protocols
        || request->data.data32[0] != m_deleteWindow || !isBlocked())
        return false;
    closeLater(m_window);
    return true;
#else
    Q_UNUSED(eventType)
    Q_UNUSED(message)
    return false;
#endif
}

bool BlockedCloseRequests::eventFilter(QObject *watched, QEvent *event)
{
    // The Alt that comes first may have closed the menu already; the menu
    // still holds the keyboard for the F4.
    if (event->type() != QEvent::KeyPress || !(QApplication::activePopupWidget() || qobject_cast<QMenu *>(watched)))
        return QObject::eventFilter(watched, event);
    const auto *key = static_cast<const QKeyEvent *>(event);
    if (key->key() != Qt::Key_F4 || key->modifiers() != Qt::AltModifier)
        return QObject::eventFilter(watched, event);
    // Closing a submenu leaves its parent as the active pop-up, hence the loop; one that stays
    // open after close() would otherwise keep it running forever.
    while (QWidget *popup = QApplication::activePopupWidget()) {
        popup->close();
        if (QApplication::activePopupWidget() == popup)
            break;
    }
    if (QWidget *active = QApplication::activeWindow())
        closeLater(active);
    return true;
}

void BlockedCloseRequests::closeLater(QWidget *window)
{
    // With the window as context, the call is dropped if the window is destroyed first.
    QTimer::singleShot(0, window, [window] { window->close(); });
}

bool BlockedCloseRequests::isBlocked() const
{
    const QWindow *modal = QGuiApplication::modalWindow();
    return modal && modal != m_window->windowHandle();
}
