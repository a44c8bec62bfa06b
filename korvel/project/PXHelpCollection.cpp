/*
 * Remembers the path of an installation's help collection and builds the engine for it on the
 * first request, so opening only checks that the file exists.
 */
#include "project/PXHelpCollection.h"

#include <QFile>
#include <QHelpEngineCore>

PXHelpCollection::PXHelpCollection(QObject *owner)
    : m_owner(owner)
{
}

void PXHelpCollection::open(const QString &rtosDir)
{
    // Another installation's collection replaces the one opened before.
    delete m_engine;
    // engine() tests this pointer, so it must be null again before another engine can be made.
    m_engine = nullptr;
    m_collection.clear();
    const QString collection = rtosDir + QStringLiteral("/share/doc/RTOS.qhc");
    if (QFile::exists(collection))
        m_collection = collection;
}

QHelpEngineCore *PXHelpCollection::engine() const
{
    if (!m_engine && !m_collection.isEmpty()) {
        m_engine = new QHelpEngineCore(m_collection, m_owner);
        m_engine->setupData();
    }
    return m_engine;
}
