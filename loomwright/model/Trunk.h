#pragma once

#include "cgcore/CGObject.h"

#include <xercesc/dom/DOMElement.hpp>

#include <set>
#include <string>

// One net link between link ports of two nodes (properties `source`, `target`,
// `sourcePort`, `targetPort`, `kind`). A node of a node group is named
// <group>_ngs_<node>; the system description writes it <group>:<node>.
class Trunk : public CGObject
{
public:
    explicit Trunk(TarnixProject* project);

    bool load(const xercesc::DOMElement* element);
    // Checks that both ends exist, differ and are free, and claims the two ports;
    // otherwise prints why.
    bool isValid();

    bool isBidirectional() const { return getProperty("kind") == "bidirectional"; }
    // True when an end is the node of that name or a member of the node group of
    // that name.
    bool touches(const std::string& name) const;
    // Every name the trunk touches: its two ends and, with node groups, the group
    // of an end that is a member.
    std::set<std::string> touchedNames() const;

    int num() const { return m_num; }
    void incNum() { ++m_num; }
    void setNum(int num) { m_num = num; }

private:
    int m_num = 0;
};
