#pragma once

#include <QString>

class PXSystem;

// The rules that the names of nodes, node groups and entities follow, the same
// that the configuration generator applies: each name is a C identifier (it
// names code, folders and files of the build), and no two nodes, node groups or
// entities share one.
namespace PXNameRules {

// A letter followed by letters, digits and underscores.
bool isIdentifier(const QString &name);

// What is wrong with the names of the system, as a message naming the first
// name that breaks a rule; empty when every name is sound.
QString firstBreach(const PXSystem *system);

} // namespace PXNameRules
