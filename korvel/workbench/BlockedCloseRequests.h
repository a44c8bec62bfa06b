#pragma once

#include <QAbstractNativeEventFilter>
#include <QObject>
#include <QPointer>

class QWidget;

// The desktop's requests to close a window that Qt keeps from it, handed to the
// window's close() as the window manager meant them:
// - the window manager's close request (the title bar's close button, or
//   Alt+F4 while the window is the active one) that reaches a window a modal
//   window blocks: Qt drops it;
// - Alt+F4 pressed while a pop-up menu holds the keyboard: the window manager
//   never sees it, and the menu takes it for itself. The menus close and the
//   active window is asked to close, as the window manager would have asked it.
// What the window then does with the request is its own closeEvent's: the main
// window cancels what a project operation has open and asks its questions.
class BlockedCloseRequests : public QObject, public QAbstractNativeEventFilter
{
public:
    // Watches for the window's close requests while it lives.
    explicit BlockedCloseRequests(QWidget *window);
    ~BlockedCloseRequests() override;

    bool nativeEventFilter(const QByteArray &eventType, void *message, long *result) override;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    // Closes the window on the next turn of the event loop, out of the event
    // that asked.
    static void closeLater(QWidget *window);
    bool isBlocked() const;

    QPointer<QWidget> m_window;
    // The window system's names of the close request, where it has them.
    quint32 m_protocols = 0;
    quint32 m_deleteWindow = 0;
};
