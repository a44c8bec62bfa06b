/*
 * Polls every 2 ms for an open popup or dialog and dismisses it from a queued call, so the work
 * goes on inside the nested event loops that dialogs run. poll() picks the widget and waits until
 * a second poll finds the same one; dismiss() then offers it to the answerer, draws a way and lets
 * dismissBy() carry it out. m_seen and m_triesOnSeen tie the count of tries to one widget, and
 * m_pending keeps a second call from being queued.
 */
#include "windowdriver/DialogDismisser.h"

#include <QAbstractButton>
#include <QApplication>
#include <QDialog>
#include <QDialogButtonBox>
#include <QMenu>
#include <QMessageBox>
#include <QTest>

// The xor gives this generator another starting state than a RandomActionDriver built on the same
// seed.
DialogDismisser::DialogDismisser(quint64 seed, QObject* parent)
    : QObject(parent), m_random(seed ^ 0x9e3779b97f4a7c15ULL)
{
    // A dialog is dismissed from a posted call, not from the timer's own handler: a box
    // that the dismissal opens runs its loop there, and a timer never fires inside its
    // own handler, so this one would not see that box.
    m_timer.setInterval(2);
    connect(&m_timer, &QTimer::timeout, this, &DialogDismisser::poll);
    m_timer.start();
}

QString DialogDismisser::describe(const QWidget* widget)
{
    return QStringLiteral("%1 \"%2\"").arg(QString::fromLatin1(widget->metaObject()->className()),
                                           widget->windowTitle());
}

// A popup comes before a modal dialog, since it may lie open on top of one and takes the input
// first.
QWidget* DialogDismisser::nextDialog() const
{
    if (QWidget* popup = QApplication::activePopupWidget())
        return popup;
    if (QWidget* modal = QApplication::activeModalWidget())
        return modal;
    if (!m_includeModeless)
        return nullptr;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && qobject_cast<QDialog*>(window))
            return window;
    }
    return nullptr;
}

void DialogDismisser::poll()
{
    if (m_pending)
        return;
    QWidget* dialog = nextDialog();
    if (!dialog)
        return;
    // A dialog is left one poll to finish showing before it is touched.
    if (dialog != m_seen) {
        // m_seen turns null when its widget is destroyed, so a new dialog at the same address
        // still counts as new. A dialog met again after another one was in front starts over at
        // zero tries.
        m_seen = dialog;
        m_triesOnSeen = 0;
        return;
    }
    m_pending = true;
    QPointer<QWidget> guarded(dialog);
    QMetaObject::invokeMethod(
        this,
        [this, guarded] {
            // Cleared before dismiss(), which may run the loop of a box it opens: while the flag
            // is set, poll() returns at once and that box would stay open.
            m_pending = false;
            if (guarded && guarded->isVisible())
                dismiss(guarded);
        },
        Qt::QueuedConnection);
}

void DialogDismisser::dismiss(QWidget* dialog)
{
    ++m_triesOnSeen;
    // With tries = 6, calls 1 to 6 draw a way, call 7 rejects, call 8 names the dialog in
    // m_stubborn, and later calls do nothing.
    if (m_triesOnSeen > tries + 1) {
        if (m_triesOnSeen == tries + 2)
            m_stubborn.append(describe(dialog));
        return;
    }
    // Taken before the answerer runs, which may destroy the dialog.
    const QString described = describe(dialog);
    QPointer<QWidget> guarded(dialog);
    if (m_triesOnSeen == 1 && m_answerer && m_answerer(dialog)) {
        m_log.append(described + QStringLiteral(": answered"));
        return;
    }
    // What the answerer did may have closed the dialog and destroyed it.
    if (!guarded || !guarded->isVisible())
        return;
    Way way = m_triesOnSeen > tries ? Way::Reject
                                    : m_ways[std::uniform_int_distribution<int>(0, m_ways.size() - 1)(m_random)];
    // A menu gets Escape whatever was drawn, even on the rejecting try.
    if (qobject_cast<QMenu*>(dialog))
        way = Way::Escape;
    dismissBy(dialog, way);
    ++m_dismissed;
}

void DialogDismisser::dismissBy(QWidget* dialog, Way way)
{
    // In the order of the enumerators of Way, which index it.
    static const char* const names[] = {"Escape", "reject", "close", "Return", "button"};
    QString line = describe(dialog) + QStringLiteral(": ") + QLatin1String(names[static_cast<int>(way)]);
    QPointer<QWidget> guarded(dialog);
    switch (way) {
    case Way::Escape:
        QTest::keyClick(QApplication::focusWidget() && dialog->isAncestorOf(QApplication::focusWidget())
                            ? QApplication::focusWidget()
                            : dialog,
                        Qt::Key_Escape);
        break;
    case Way::Reject:
        if (auto* asDialog = qobject_cast<QDialog*>(dialog))
            asDialog->reject();
        else
            dialog->close();
        break;
    case Way::Close:
        dialog->close();
        break;
    case Way::Return:
        QTest::keyClick(dialog, Qt::Key_Return);
        break;
    // Buttons elsewhere in the dialog, outside a button box, are left alone unless it is a message
    // box.
    case Way::AnyButton: {
        QList<QAbstractButton*> buttons;
        for (QAbstractButton* button : dialog->findChildren<QAbstractButton*>()) {
            if (button->isVisible() && button->isEnabled()
                && (qobject_cast<QDialogButtonBox*>(button->parentWidget()) || qobject_cast<QMessageBox*>(dialog)))
                buttons.append(button);
        }
        if (buttons.isEmpty()) {
            dialog->close();
            line += QStringLiteral(" (none: closed)");
            break;
        }
        QAbstractButton* button = buttons[std::uniform_int_distribution<int>(0, buttons.size() - 1)(m_random)];
        line += QStringLiteral(" \"%1\"").arg(button->text());
        button->click();
        break;
    }
    }
    // Written once the way has run its course, so a box opened and dismissed meanwhile has its
    // line before this one.
    m_log.append(line);
}
