/*
 * Keeps the path and body name given at construction; the default terminal position is -1.
 */
#include "PXSourceDocument.h"

PXSourceDocument::PXSourceDocument(QObject *parent, const QString &path, const QString &bodyName)
    : QObject(parent)
    , m_path(path)
    , m_bodyName(bodyName)
{
}

int PXSourceDocument::lastTerminalPosition(const ParseNode *) const
{
    return -1;
}
