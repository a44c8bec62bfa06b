#pragma once

#include "project/scenes/DiagramLink.h"

class PXLink;

// The item of one net link of the topology diagram: a link between the items of
// the link's two end nodes, with a single arrow head for a unidirectional link
// and two for any other. It carries no label.
class TopologyLink : public DiagramLink
{
public:
    explicit TopologyLink(PXLink *link);

    PXLink *link() const { return m_link; }
    // Binds the item and the link to each other.
    void setLink(PXLink *link);
    // Follows the link's current end nodes and type.
    void updateFromLink();
    DiagramNode *sourceItem() const { return source(); }
    DiagramNode *targetItem() const { return target(); }
    // Attaches the item to its two end items, or detaches it from them.
    void attach();
    void detach();

    // Whether a link of that "type" value is drawn with two arrow heads.
    static bool isBidirectionalType(const QString &type);

private:
    PXLink *m_link;
};
