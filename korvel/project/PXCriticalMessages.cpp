/*
 * Hooks into Qt's process-wide message handler for as long as the object lives. A handler is a
 * plain function without an object, so handle() reaches the collector and the earlier handler
 * through file-level pointers.
 */
#include "project/PXCriticalMessages.h"

namespace {
PXCriticalMessages *collecting = nullptr;
QtMessageHandler passOn = nullptr;
} // namespace

PXCriticalMessages::PXCriticalMessages()
    : m_previous(qInstallMessageHandler(&PXCriticalMessages::handle))
{
    collecting = this;
    passOn = m_previous;
}

PXCriticalMessages::~PXCriticalMessages()
{
    qInstallMessageHandler(m_previous);
    collecting = nullptr;
    passOn = nullptr;
}

void PXCriticalMessages::handle(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type == QtCriticalMsg && collecting)
        collecting->m_messages << message;
    if (passOn)
        passOn(type, context, message);
}
