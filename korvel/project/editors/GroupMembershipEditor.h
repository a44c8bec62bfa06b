#pragma once

#include "project/editors/EntityChoiceEditor.h"

// Edits the memory-group membership of an entity: a choice between staying
// outside every group ("Isolated" for a task, "Shared" otherwise) and the
// system's memory groups, a "+" button that makes a new group through the
// new-memory-group wizard and moves the entity into it, and a "-" button that
// takes the entity out of its group; both are undoable commands of the system.
class GroupMembershipEditor : public EntityChoiceEditor
{
    Q_OBJECT
public:
    GroupMembershipEditor(PXObject *owner, QWidget *parent);

    // Offers the ungrouped value and the memory groups in name order, and selects
    // the value (the first item when it is not offered).
    void setValue(const QString &value);

private slots:
    void removeGroupMembership();
    void newGroup();
};
