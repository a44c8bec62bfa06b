#pragma once

#include "project/PXDevice.h"
#include "project/PXLinkPort.h"
#include "project/PXNode.h"

#include <QUndoCommand>

// How a node lists one kind of its parts.
template <class Part>
struct NodePartList;

template <>
struct NodePartList<PXLinkPort>
{
    static void add(PXNode *node, PXLinkPort *port) { node->addLinkPort(port); }
    static void remove(PXNode *node, PXLinkPort *port) { node->removeLinkPort(port); }
};

template <>
struct NodePartList<PXDevice>
{
    static void add(PXNode *node, PXDevice *device) { node->addDevice(device); }
    static void remove(PXNode *node, PXDevice *device) { node->removeDevice(device); }
};

// Adds a link port or device to its node (Adds) or removes it; undo does the
// opposite. The part is never destroyed: it stays a child of the node whether
// the node lists it or not. A part that comes back takes its unique values (its
// name among the node's parts) again, unless another part has taken them since,
// which leaves it invalid.
template <class Part, bool Adds>
class NodePartCommand : public QUndoCommand
{
public:
    NodePartCommand(PXNode *node, Part *part, const QString &text)
        : m_node(node)
        , m_part(part)
    {
        setText(text);
    }

    void redo() override { Adds ? putIn() : takeOut(); }
    void undo() override { Adds ? takeOut() : putIn(); }

private:
    void putIn()
    {
        NodePartList<Part>::add(m_node, m_part);
        if (m_takenOut)
            m_part->registerUniqueProperties();
    }
    void takeOut()
    {
        NodePartList<Part>::remove(m_node, m_part);
        m_takenOut = true;
    }

    PXNode *m_node;
    Part *m_part;
    bool m_takenOut = false;
};

class AddLinkPort : public NodePartCommand<PXLinkPort, true>
{
public:
    AddLinkPort(PXNode *node, PXLinkPort *port) : NodePartCommand(node, port, QStringLiteral("add link port")) {}
};

class RemoveLinkPort : public NodePartCommand<PXLinkPort, false>
{
public:
    RemoveLinkPort(PXNode *node, PXLinkPort *port) : NodePartCommand(node, port, QStringLiteral("remove link port")) {}
};

class AddDevice : public NodePartCommand<PXDevice, true>
{
public:
    AddDevice(PXNode *node, PXDevice *device) : NodePartCommand(node, device, QStringLiteral("add device driver")) {}
};

class RemoveDevice : public NodePartCommand<PXDevice, false>
{
public:
    RemoveDevice(PXNode *node, PXDevice *device)
        : NodePartCommand(node, device, QStringLiteral("remove device driver"))
    {
    }
};
