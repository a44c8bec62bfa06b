#pragma once

#include <QDialog>

#include <memory>

class EditDevicesDialog;
class LinkPortsWidget;
class PropertyTreeView;
class PXNode;
class QDialogButtonBox;
class QPushButton;
class QTabWidget;
class QUndoStack;

// Configures one node as a whole: its properties, its device drivers and its
// link ports, on the tabs "Properties", "Device Drivers" and "Link Ports".
// Every change reaches the model at once and is recorded in one macro
// "configure node" on the dialog's own undo stack. OK hands the recording to the
// undo stack of the node's system as one step (none when nothing was recorded);
// Cancel undoes it and leaves the system's stack as it was. OK is enabled while
// the node, the device last changed and the link port last changed are valid.
class NodeConfigurationDialog : public QDialog
{
    Q_OBJECT
public:
    NodeConfigurationDialog(PXNode *node, QWidget *parent);
    ~NodeConfigurationDialog() override;

    PXNode *node() const { return m_node; }
    // The stack the dialog records on; null once OK has handed it on.
    QUndoStack *undoStack() const { return m_undoStack.get(); }
    QTabWidget *tabs() const { return m_tabs; }
    PropertyTreeView *propertyTree() const { return m_propertyTree; }
    EditDevicesDialog *devicesPage() const { return m_devicesPage; }
    LinkPortsWidget *linkPortsPage() const { return m_linkPortsPage; }
    QPushButton *okButton() const;

public slots:
    void accept() override;
    void reject() override;
    void checkNodeIsValid();
    void setDeviceIsValid(bool f);
    void setLinkPortIsValid(bool f);

private:
    // Commits the editors still open on the three pages, and ends the macro.
    void endRecording();
    void updateOkButton();

    QDialogButtonBox *m_buttonBox;
    PXNode *m_node;
    bool m_nodeIsValid = true;
    bool m_devicesAreValid = true;
    bool m_linkPortsAreValid = true;
    std::unique_ptr<QUndoStack> m_undoStack;
    QTabWidget *m_tabs;
    PropertyTreeView *m_propertyTree;
    EditDevicesDialog *m_devicesPage;
    LinkPortsWidget *m_linkPortsPage;
};
