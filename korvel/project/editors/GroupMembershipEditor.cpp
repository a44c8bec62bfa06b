/*
 * Fills the membership choice from the owner and its system, and turns the two buttons into
 * changes of the system. Each path through newGroup and removeGroupMembership that changes
 * something ends in setValue, which rebuilds the choice.
 */
#include "project/editors/GroupMembershipEditor.h"

#include "project/PXEntity.h"
#include "project/PXMemoryGroupCommands.h"
#include "project/PXPrompt.h"
#include "project/PXSystem.h"
#include "project/editors/PropertyEditorLayout.h"

#include <QToolButton>
#include <QUndoStack>

namespace {
const QString nameKey = QStringLiteral("name");
} // namespace

GroupMembershipEditor::GroupMembershipEditor(PXObject *owner, QWidget *parent)
    : EntityChoiceEditor(owner, parent)
{
    QToolButton *newButton = propertyEditorButton(this, QStringLiteral("+"));
    QToolButton *removeButton = propertyEditorButton(this, QStringLiteral("-"));
    addButtons({newButton, removeButton});
    connect(newButton, &QToolButton::clicked, this, &GroupMembershipEditor::newGroup);
    connect(removeButton, &QToolButton::clicked, this, &GroupMembershipEditor::removeGroupMembership);
}

void GroupMembershipEditor::setValue(const QString &value)
{
    // The ungrouped value is put first, so it is the item that an unknown value falls back to.
    offer(QStringList{owner()->ungroupedMemoryGroup()} + system()->memoryGroups().keys(), value);
}

void GroupMembershipEditor::newGroup()
{
    PXSystem *owningSystem = system();
    const QString group = PXPrompt::instance()->newMemoryGroup(owningSystem, this);
    if (!owningSystem->isFreeMemoryGroupName(group))
        return;
    // A change of the system like any other: it can be undone, and the project
    // counts as modified until it is saved.
    owningSystem->undoStack()->push(new NewMemoryGroup(owningSystem, group, owner()));
    // Pushing a command runs its redo() at once, so the list is read again only after the push;
    // sync() follows when the new group is already selected.
    setValue(group);
    emit sync();
}

void GroupMembershipEditor::removeGroupMembership()
{
    // The system finds the member by name, so an entity without a name has nothing to take out.
    const QString entityName = owner()->value(nameKey);
    if (entityName.isEmpty())
        return;
    system()->removeEntityFromGroup(entityName);
    setValue(owner()->ungroupedMemoryGroup());
}
