#pragma once

#include <QHash>
#include <QUndoCommand>

class PXObject;

// What the Project Settings dialog changed in the system's properties, as one
// step on the system's undo stack, so that the system counts as modified and the
// change is saved (or undone) like any other. It is pushed after the dialog has
// made the change.
class ProjectSettingsChange : public QUndoCommand
{
public:
    using Values = QHash<QString, QString>;

    // Every property of the object with its value.
    static Values valuesOf(const PXObject *object);
    // Gives the object's properties the values.
    static void apply(PXObject *object, const Values &values);

    ProjectSettingsChange(PXObject *object, const Values &before, const Values &after);

    void undo() override;
    void redo() override;

private:
    PXObject *m_object;
    Values m_before;
    Values m_after;
    bool m_done = true;
};
