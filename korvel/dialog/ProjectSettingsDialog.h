#pragma once

#include "dialog/PropertyListDialog.h"

class PXSystem;

// Edits the properties of the system itself (its RTOS folder). The edits are
// gathered in one macro on the dialog's own stack: OK keeps them, Cancel undoes
// them all.
class ProjectSettingsDialog : public PropertyListDialog
{
    Q_OBJECT
public:
    ProjectSettingsDialog(PXSystem *system, QWidget *parent);

public slots:
    void accept() override;
    void reject() override;
};
