#pragma once

#include <QAbstractItemModel>
#include <QList>

class PXNode;
class PXNodePart;

// The link ports or the devices of a node as a flat list of their names, in the
// node's order, following the node's signals.
class NodePartsModel : public QAbstractItemModel
{
    Q_OBJECT
public:
    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    PXNode *node() const { return m_node; }
    // The part of the row; null outside the list.
    PXNodePart *part(int row) const;
    // The row of the part; -1 when it is not listed.
    int row(const PXNodePart *part) const;

protected:
    NodePartsModel(PXNode *node, const QList<PXNodePart *> &parts);

    void partAdded(PXNodePart *part);
    void partRemoved(PXNodePart *part);
    void partChanged(PXNodePart *part);

private:
    PXNode *m_node;
    QList<PXNodePart *> m_parts;
};

class LinkPortsModel : public NodePartsModel
{
    Q_OBJECT
public:
    explicit LinkPortsModel(PXNode *node);
};

class DevicesModel : public NodePartsModel
{
    Q_OBJECT
public:
    explicit DevicesModel(PXNode *node);
};
