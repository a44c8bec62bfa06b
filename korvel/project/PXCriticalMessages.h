#pragma once

#include <QStringList>
#include <QtGlobal>

// Collects the critical messages that are logged while it lives (the model's
// readers tell why a file cannot be read on that channel), and passes every
// message on to the handler that was installed before. One at a time.
class PXCriticalMessages
{
public:
    PXCriticalMessages();
    ~PXCriticalMessages();
    PXCriticalMessages(const PXCriticalMessages &) = delete;
    PXCriticalMessages &operator=(const PXCriticalMessages &) = delete;

    QStringList messages() const { return m_messages; }

private:
    static void handle(QtMsgType type, const QMessageLogContext &context, const QString &message);

    QtMessageHandler m_previous;
    QStringList m_messages;
};
