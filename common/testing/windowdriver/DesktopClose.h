#pragma once

class QWidget;

// Closing a top-level window the way a desktop asks it to, on a real X server with a
// window manager (openbox, say): Alt+F4 typed through the X server, which the window
// manager takes to close the active window, or the close request of the window
// manager's protocol (WM_DELETE_WINDOW) sent to the window, as its title bar's close
// button sends it. Each goes to the X server over a connection of its own; the
// program's windows learn of it as of any user's action, from their event loop.
namespace DesktopClose {

// True on Qt's X platform while a window manager runs on the display.
bool available();
// Asks the window manager to make the window the active one, as a click on it would.
void activate(const QWidget* window);
// Presses and releases Alt+F4.
void pressAltF4();
// Sends the window the window manager's request to close.
void requestClose(const QWidget* window);

} // namespace DesktopClose
