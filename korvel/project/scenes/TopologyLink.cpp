/*
 * Keeps a diagram item in step with its net link, and the end items' link lists in step with the
 * item.
 */
#include "project/scenes/TopologyLink.h"

#include "project/PXLink.h"
#include "project/PXNode.h"
#include "project/scenes/TopologyNode.h"

namespace {

TopologyNode *itemOf(const PXNode *node)
{
    return node ? node->diagramItem() : nullptr;
}

} // namespace

TopologyLink::TopologyLink(PXLink *link)
    : m_link(link)
{
}

bool TopologyLink::isBidirectionalType(const QString &type)
{
    // Any other value, even an empty one, counts as bidirectional.
    return type != QLatin1String("unidirectional");
}

void TopologyLink::setLink(PXLink *link)
{
    m_link = link;
    link->setDiagramItem(this);
}

void TopologyLink::attach()
{
    for (DiagramNode *end : {source(), target()}) {
        if (end)
            end->addLink(this);
    }
}

void TopologyLink::detach()
{
    for (DiagramNode *end : {source(), target()}) {
        if (end)
            end->removeLink(this);
    }
}

void TopologyLink::updateFromLink()
{
    // Detached while the old ends are still set; afterwards they could not be reached and would
    // keep this item in their lists.
    detach();
    setSource(itemOf(m_link->sourceNode()));
    setTarget(itemOf(m_link->targetNode()));
    attach();
    setBidirectional(isBidirectionalType(m_link->value(QStringLiteral("type"))));
    updatePosition();
    update();
}
