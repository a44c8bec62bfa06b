#pragma once

#include <QString>

class QHelpEngineCore;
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
    // The collection's engine, or null without a collection, set up when first
    // asked for: a system that never shows help does not open the collection.
    // The engine answers look-ups by keyword and identifier on the calling
    // thread; the full engine of QtHelp would start reader threads for its
    // index and contents, and deleting it while they start corrupts the heap.
    QHelpEngineCore *engine() const;

private:
    QObject *m_owner;
    QString m_collection;
    mutable QHelpEngineCore *m_engine = nullptr;
};
