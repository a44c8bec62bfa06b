#pragma once

#include <QString>

// Where an entity stood in the system when it was taken out: its place in the
// list of entities, which orders the entities of a node in the saved
// description, and the memory group it was a member of, with its place among
// the members. Adding the entity with it puts it back as it was.
struct PXEntityPlace
{
    int index = -1;
    QString memoryGroup;
    int memberIndex = -1;
};
