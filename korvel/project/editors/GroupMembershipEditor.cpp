#include "project/editors/GroupMembershipEditor.h"

#include "project/PXEntity.h"
#include "project/PXPrompt.h"
#include "project/PXSystem.h"
#include "project/editors/PropertyEditorLayout.h"

#include <QToolButton>

namespace {
const QString memoryGroupKey = QStringLiteral("memoryGroup");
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
    offer(QStringList{owner()->ungroupedMemoryGroup()} + system()->memoryGroups().keys(), value);
}

void GroupMembershipEditor::newGroup()
{
    PXSystem *owningSystem = system();
    const QString group = PXPrompt::instance()->newMemoryGroup(owningSystem, this);
    if (group.isEmpty())
        return;
    const QString entityName = owner()->value(nameKey);
    const QString currentGroup = owner()->value(memoryGroupKey);
    if (!currentGroup.isEmpty())
        owningSystem->removeGroupMember(currentGroup, entityName);
    if (!owningSystem->addMemoryGroup(group))
        return;
    owner()->setValue(memoryGroupKey, group);
    owningSystem->addGroupMember(group, entityName);
    setValue(group);
    emit sync();
}

void GroupMembershipEditor::removeGroupMembership()
{
    const QString entityName = owner()->value(nameKey);
    if (entityName.isEmpty())
        return;
    system()->removeEntityFromGroup(entityName);
    setValue(owner()->ungroupedMemoryGroup());
}
