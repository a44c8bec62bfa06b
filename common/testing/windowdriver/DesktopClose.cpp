#include "windowdriver/DesktopClose.h"

#include <QGuiApplication>
#include <QWidget>

#ifdef DESKTOP_CLOSE_X11
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/keysym.h>
#include <X11/extensions/XTest.h>

#include <memory>

namespace {

struct DisplayCloser {
    void operator()(Display* display) const { XCloseDisplay(display); }
};
using Connection = std::unique_ptr<Display, DisplayCloser>;

// A connection of its own to the display the program shows its windows on; null when
// the program does not run on the X platform.
Connection connect()
{
    if (QGuiApplication::platformName() != QLatin1String("xcb"))
        return nullptr;
    return Connection(XOpenDisplay(nullptr));
}

// A client message of a window manager's protocol about `window`, sent to `target`.
void sendMessage(Display* display, Window target, Window window, const char* type, long first, long mask)
{
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    event.xclient.message_type = XInternAtom(display, type, False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = first;
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(display, target, False, mask, &event);
    XFlush(display);
}

} // namespace

namespace DesktopClose {

// A window manager that follows the desktop's conventions names its check window on the root.
bool available()
{
    const Connection display = connect();
    if (!display)
        return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0;
    unsigned long left = 0;
    unsigned char* value = nullptr;
    const int status = XGetWindowProperty(display.get(), DefaultRootWindow(display.get()),
                                          XInternAtom(display.get(), "_NET_SUPPORTING_WM_CHECK", False), 0, 1, False,
                                          XA_WINDOW, &type, &format, &items, &left, &value);
    const bool found = status == Success && type == XA_WINDOW && items == 1;
    if (value)
        XFree(value);
    return found;
}

void activate(const QWidget* window)
{
    const Connection display = connect();
    if (!display)
        return;
    // Source 2: a request on the user's behalf, as a pager or task bar makes it.
    sendMessage(display.get(), DefaultRootWindow(display.get()), Window(window->winId()), "_NET_ACTIVE_WINDOW", 2,
                SubstructureRedirectMask | SubstructureNotifyMask);
}

void pressAltF4()
{
    const Connection display = connect();
    if (!display)
        return;
    const KeyCode alt = XKeysymToKeycode(display.get(), XK_Alt_L);
    const KeyCode f4 = XKeysymToKeycode(display.get(), XK_F4);
    XTestFakeKeyEvent(display.get(), alt, True, CurrentTime);
    XTestFakeKeyEvent(display.get(), f4, True, CurrentTime);
    XTestFakeKeyEvent(display.get(), f4, False, CurrentTime);
    XTestFakeKeyEvent(display.get(), alt, False, CurrentTime);
    XFlush(display.get());
}

void requestClose(const QWidget* window)
{
    const Connection display = connect();
    if (!display)
        return;
    const Window target = Window(window->winId());
    sendMessage(display.get(), target, target, "WM_PROTOCOLS",
                long(XInternAtom(display.get(), "WM_DELETE_WINDOW", False)), NoEventMask);
}

} // namespace DesktopClose

#else

// Built without the X libraries: no desktop to ask.
namespace DesktopClose {
bool available() { return false; }
void activate(const QWidget*) {}
void pressAltF4() {}
void requestClose(const QWidget*) {}
} // namespace DesktopClose

#endif
