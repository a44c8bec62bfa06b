/*
 * Ties a part to its node through the QObject parent, which is both the node it asks and the
 * keeper of its unique values.
 */
#include "project/PXNodePart.h"

#include "project/PXNode.h"

PXNodePart::PXNodePart(PXNode *node)
    : PXObject(node)
{
}

PXNode *PXNodePart::node() const
{
    return qobject_cast<PXNode *>(parent());
}

QSet<QString> *PXNodePart::uniqueValues(const QString &attribute)
{
    return node()->registry(attribute);
}

void PXNodePart::setStructure(const QDomElement &structure, const QDomDocument &document)
{
    m_structure = structure;
    m_document = document;
}
