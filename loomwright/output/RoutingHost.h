#pragma once

class Node;

// The node on which routing looks up a node's link ports and stores its routing
// table: the node itself.
inline Node* routingHost(Node* node)
{
    return node;
}
inline const Node* routingHost(const Node* node)
{
    return node;
}
