#include "project/PXHelpCollection.h"

#include <QFile>
#include <QHelpEngine>

PXHelpCollection::PXHelpCollection(QObject *owner)
    : m_owner(owner)
{
}

void PXHelpCollection::open(const QString &rtosDir)
{
    const QString collection = rtosDir + QStringLiteral("/share/doc/RTOS.qhc");
    if (!QFile::exists(collection))
        return;
    m_engine = new QHelpEngine(collection, m_owner);
    m_engine->setupData();
}
