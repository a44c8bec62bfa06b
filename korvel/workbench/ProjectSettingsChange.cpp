/*
 * Records a settings change as two snapshots of an object's properties, so that undo and redo
 * write back one or the other. valuesOf takes a snapshot before and after the change, and apply
 * writes one to the object through setValue.
 */
#include "workbench/ProjectSettingsChange.h"

#include "project/PXObject.h"

#include <QCoreApplication>

ProjectSettingsChange::Values ProjectSettingsChange::valuesOf(const PXObject *object)
{
    Values values;
    const PXObject::PropertyHash properties = object->propertyHash();
    for (auto property = properties.cbegin(); property != properties.cend(); ++property)
        values.insert(property.key(), object->value(property.key()));
    return values;
}

ProjectSettingsChange::ProjectSettingsChange(PXObject *object, const Values &before, const Values &after)
    : QUndoCommand(QCoreApplication::translate("ProjectSettingsChange", "change project settings"))
    , m_object(object)
    , m_before(before)
    , m_after(after)
{
}

void ProjectSettingsChange::undo()
{
    apply(m_object, m_before);
}

void ProjectSettingsChange::redo()
{
    // The dialog made the change before the command was pushed.
    if (m_done) {
        // QUndoStack::push calls redo at once; that first call just clears the flag, and later
        // redos write the values.
        m_done = false;
        return;
    }
    apply(m_object, m_after);
}

// Properties without an entry in values keep what they have.
void ProjectSettingsChange::apply(PXObject *object, const Values &values)
{
    for (auto value = values.cbegin(); value != values.cend(); ++value)
        object->setValue(value.key(), value.value());
}
