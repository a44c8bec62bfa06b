/*
 * Presents a node's parts to Qt views as a single-column list. The parts are copied from the node
 * once, at construction; after that the copy changes only through the added and removed handlers,
 * to which the two subclasses connect the node's signals. Each handler wraps its change in the
 * begin and end calls that Qt needs, so attached views stay in step with the node.
 */
#include "dialog/NodePartsModel.h"

#include "project/PXDevice.h"
#include "project/PXLinkPort.h"
#include "project/PXNode.h"

namespace {

// A list of pointers to a derived class does not convert to a list of base pointers, so the
// pointers are converted one by one; this needs the full part classes, not just forward
// declarations.
template <class Part>
QList<PXNodePart *> partsOf(const QList<Part *> &parts)
{
    return QList<PXNodePart *>(parts.cbegin(), parts.cend());
}

} // namespace

NodePartsModel::NodePartsModel(PXNode *node, const QList<PXNodePart *> &parts)
    : m_node(node)
    , m_parts(parts)
{
}

QModelIndex NodePartsModel::index(int row, int column, const QModelIndex &) const
{
    if (row < 0 || row >= m_parts.size() || column != 0)
        return QModelIndex();
    return createIndex(row, column, m_parts.at(row));
}

QModelIndex NodePartsModel::parent(const QModelIndex &) const
{
    return QModelIndex();
}

int NodePartsModel::rowCount(const QModelIndex &parent) const
{
    // Only the invisible root has rows; answering the full count for a valid index would nest the
    // whole list under each part.
    return parent.isValid() ? 0 : m_parts.size();
}

int NodePartsModel::columnCount(const QModelIndex &) const
{
    return 1;
}

QVariant NodePartsModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || role != Qt::DisplayRole)
        return QVariant();
    return m_parts.at(index.row())->value(QStringLiteral("name"));
}

Qt::ItemFlags NodePartsModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? Qt::ItemIsSelectable | Qt::ItemIsEnabled : Qt::NoItemFlags;
}

PXNodePart *NodePartsModel::part(int row) const
{
    return row >= 0 && row < m_parts.size() ? m_parts.at(row) : nullptr;
}

int NodePartsModel::row(const PXNodePart *part) const
{
    return m_parts.indexOf(const_cast<PXNodePart *>(part));
}

void NodePartsModel::partAdded(PXNodePart *part)
{
    // The new row is announced before the append, so its number is the old size: with three parts
    // listed it is row 3.
    beginInsertRows(QModelIndex(), m_parts.size(), m_parts.size());
    m_parts.append(part);
    endInsertRows();
}

void NodePartsModel::partRemoved(PXNodePart *part)
{
    const int removed = row(part);
    if (removed < 0)
        return;
    beginRemoveRows(QModelIndex(), removed, removed);
    m_parts.removeAt(removed);
    endRemoveRows();
}

void NodePartsModel::partChanged(PXNodePart *part)
{
    // An unlisted part has row -1, for which index() returns an invalid index, so nothing is
    // emitted.
    const QModelIndex changed = index(row(part), 0);
    if (changed.isValid())
        emit dataChanged(changed, changed);
}

LinkPortsModel::LinkPortsModel(PXNode *node)
    : NodePartsModel(node, partsOf(node->linkPorts()))
{
    // The handlers are protected in the base class, so their addresses can only be taken through
    // the subclass's name.
    connect(node, &PXNode::linkPortAdded, this, &LinkPortsModel::partAdded);
    connect(node, &PXNode::linkPortRemoved, this, &LinkPortsModel::partRemoved);
    connect(node, &PXNode::linkPortChanged, this, &LinkPortsModel::partChanged);
}

DevicesModel::DevicesModel(PXNode *node)
    : NodePartsModel(node, partsOf(node->devices()))
{
    connect(node, &PXNode::deviceAdded, this, &DevicesModel::partAdded);
    connect(node, &PXNode::deviceRemoved, this, &DevicesModel::partRemoved);
    connect(node, &PXNode::deviceChanged, this, &DevicesModel::partChanged);
}
