#pragma once

#include "model/NodeItem.h"

#include <QtGlobal>

// A hub of a node: one of the traced node's own (in the tree) or of another node
// (known only from service requests, never in the tree).
class Hub : public NodeItem
{
public:
    Hub(int id, const QString& name, Node* node, int nodeIdOfHub, const QColor& color, bool inTree);

    void showInfo(TracerItemCategory category, QTableWidget* table, int data1, int data2) override;

    qint32 putRequests = 0;
    qint32 getRequests = 0;
    qint32 kernelPutRequests = 0;
    qint32 kernelGetRequests = 0;
    int nodeIdOfHub;
};
