/*
 * Gathers the edits made while the dialog is open into one undo macro, which OK leaves as a single
 * step and Cancel closes and undoes at once.
 */
#include "dialog/ProjectSettingsDialog.h"

#include "project/PXSystem.h"

#include <QUndoStack>

ProjectSettingsDialog::ProjectSettingsDialog(PXSystem *system, QWidget *parent)
    : PropertyListDialog(system, parent)
{
    setWindowTitle(tr("Project Settings"));
    undoStack()->beginMacro(tr("Edit project settings"));
}

void ProjectSettingsDialog::accept()
{
    settleOpenEdit();
    undoStack()->endMacro();
    PropertyListDialog::accept();
}

void ProjectSettingsDialog::reject()
{
    // An editor still open is committed into the macro first, so that the undo covers its edit
    // too.
    settleOpenEdit();
    undoStack()->endMacro();
    undoStack()->undo();
    PropertyListDialog::reject();
}
