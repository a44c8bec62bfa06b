#pragma once

#include <QString>

class Node;

// The HTML table a chart shows for one event of a node: number, time, duration, type and,
// by type, the packet's port and sequence number or the service with its target task or
// hub (named from the node of the project that holds it). Reads the tables only.
QString eventToolTip(const Node& node, int index);
