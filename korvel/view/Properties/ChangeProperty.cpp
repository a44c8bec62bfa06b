/*
 * Changes a property of an object through the undo framework and can put back both the old value
 * and the object's old place. The constructor notes the place, redo sets the new value, and
 * mergeWith folds later edits into this command.
 */
#include "view/Properties/ChangeProperty.h"

#include "project/PXLog.h"
#include "project/PXObject.h"

// Has to run before the value is changed, because the old place is read from the object here.
ChangeProperty::ChangeProperty(PXObject *object, const QString &name, const QString &oldValue,
                               const QString &newValue)
    : m_object(object)
    , m_name(name)
    , m_oldValue(oldValue)
    , m_newValue(newValue)
    , m_oldPlace(object->placeByValue(name))
{
    setText(QStringLiteral("change property"));
}

void ChangeProperty::undo()
{
    // Lives to the end of the method, so it spans both the restoring and the sync.
    const PXCallRenames::Scope renames(&m_callRenames, PXCallRenames::Back);
    // A property that holds the old value already (edits that led back to it) has
    // nothing to restore; a unique one would not even accept that value again.
    if (m_object->value(m_name) != m_oldValue) {
        if (m_object->isValidValue(m_name, m_oldValue))
            m_object->restoreValue(m_name, m_oldValue, m_oldPlace);
        else
            PXLog::warning(QStringLiteral("Can`t undo this operation"));
    }
    m_object->syncFromProperties();
}

void ChangeProperty::redo()
{
    const PXCallRenames::Scope renames(&m_callRenames, PXCallRenames::Forward);
    m_object->setValue(m_name, m_newValue);
    if (m_appliedOnce)
        m_object->syncFromProperties();
    else
        m_appliedOnce = true;
}

int ChangeProperty::id() const
{
    // Qt offers commands for merging only when their ids are equal and not -1. Other classes may
    // also use 0, hence the type check in mergeWith.
    return 0;
}

bool ChangeProperty::mergeWith(const QUndoCommand *other)
{
    const auto *change = dynamic_cast<const ChangeProperty *>(other);
    if (other->id() != 0 || !change || change->m_object != m_object || change->m_name != m_name)
        return false;
    // The old value and place stay as they are: a to b merged with b to c becomes a to c, and one
    // undo leads back to a.
    m_newValue = change->m_newValue;
    m_callRenames.append(change->m_callRenames);
    return true;
}
