#pragma once

#include <QString>

class PXSystem;

// The rules that the names of nodes, node groups, entities and memory groups
// follow, the same for the dialogs that name a new object and for a system
// description that a file brings. Nodes, node groups and entities follow the
// configuration generator's rules: each name is a C identifier (it names code,
// folders and files of the build), and no two nodes, node groups or entities
// share one. A memory group's name holds letters, digits and _, is no entity's
// and no other group's, and is not one of the values that stand for no group.
class PXNameRules
{
public:
    // A name that breaks a rule: why, and the element of the system
    // description that holds it.
    struct Breach
    {
        // Empty when every name is sound.
        QString why;
        // "node", "node group", "entity" or "memory group".
        QString role;
        // The element's name attribute.
        QString name;
        // Which of the elements of that role and name, counted from 0 in the
        // order of the system's lists.
        int occurrence = 0;
    };

    // A letter followed by letters, digits and underscores.
    static bool isIdentifier(const QString &name);
    // Letters, digits and underscores, at least one.
    static bool isMemoryGroupWord(const QString &name);
    // Why a new memory group of the system cannot be given the name; empty
    // when it can.
    static QString memoryGroupRefusal(const PXSystem *system, const QString &name);
    // The first name of the system that breaks a rule.
    static Breach firstBreach(const PXSystem *system);
};
