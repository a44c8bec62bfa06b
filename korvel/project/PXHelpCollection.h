#pragma once

#include <QString>

class QHelpEngine;
class QObject;

// The help collection of the RTOS installation, share/doc/RTOS.qhc, in which the
// help pages look keywords up.
class PXHelpCollection
{
public:
    // The engine, when one is opened, is a child of the owner.
    explicit PXHelpCollection(QObject *owner);

    // Opens the installation's collection when it exists; a collection that does
    // not exist is not created.
    void open(const QString &rtosDir);
    // The opened collection's engine, or null.
    QHelpEngine *engine() const { return m_engine; }

private:
    QObject *m_owner;
    QHelpEngine *m_engine = nullptr;
};
