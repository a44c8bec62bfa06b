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

    // Notes the installation's collection when it exists, in place of any noted
    // before; a collection that does not exist is not created.
    void open(const QString &rtosDir);
    // The collection's engine, or null without a collection. The engine is set up
    // when first asked for: it starts reader threads of its own, which a system
    // that never shows help should not pay for, nor have to wait for when it goes.
    QHelpEngine *engine() const;

private:
    QObject *m_owner;
    QString m_collection;
    mutable QHelpEngine *m_engine = nullptr;
};
