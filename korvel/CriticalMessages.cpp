/*
 * Records the text of critical Qt messages in the living object and hands each message on to the
 * handler that was installed before; the static handler reaches both through the two file-wide
 * pointers.
 */
#include "CriticalMessages.h"

namespace {
CriticalMessages *collecting = nullptr;
QtMessageHandler passOn = nullptr;
} // namespace

CriticalMessages::CriticalMessages()
    : m_previous(qInstallMessageHandler(&CriticalMessages::handle))
{
    collecting = this;
    passOn = m_previous;
}

CriticalMessages::~CriticalMessages()
{
    qInstallMessageHandler(m_previous);
    collecting = nullptr;
    passOn = nullptr;
}

void CriticalMessages::handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtCriticalMsg && collecting)
        collecting->m_messages << message;
    if (passOn)
        passOn(type, context, message);
}
