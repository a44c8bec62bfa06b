#pragma once

#include "project/PXCallRenames.h"

#include <QString>
#include <QUndoCommand>

class PXObject;

// Sets one named property of one model object. Successive edits of the same
// property of the same object merge into one command that keeps the value from
// before the first of them. A rename keeps the places of the calls it rewrote
// in the sources, so that undo and redo rewrite those and no others.
class ChangeProperty : public QUndoCommand
{
public:
    ChangeProperty(PXObject *object, const QString &name, const QString &oldValue, const QString &newValue);

    // Restores the old value, and the object's place by it (an entity's among
    // the members of its memory group), unless the value is no longer valid for
    // the property (a unique name taken since, for instance): then the value
    // stays and a warning is logged.
    void undo() override;
    // The first redo applies the edit while it is being made; every later one
    // (the push onto a stack, a redo from the stack) also lets the object
    // refresh what it caches from its properties.
    void redo() override;
    int id() const override;
    // Takes over the new value of an edit of the same property of the same
    // object, and the places of the calls it rewrote.
    bool mergeWith(const QUndoCommand *other) override;

    PXObject *object() const { return m_object; }
    QString name() const { return m_name; }
    QString oldValue() const { return m_oldValue; }
    QString newValue() const { return m_newValue; }

private:
    PXObject *m_object;
    QString m_name;
    QString m_oldValue;
    QString m_newValue;
    // The object's place by the old value, before the first edit.
    int m_oldPlace;
    bool m_appliedOnce = false;
    PXCallRenames m_callRenames;
};
