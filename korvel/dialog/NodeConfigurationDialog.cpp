/*
 * Lets a node's properties, devices and link ports be edited on three tabs that share one private
 * undo stack. A macro opened in the constructor collects the edits, and endRecording() closes it
 * before either outcome. Accepting moves the whole stack into one command on the system's undo
 * stack; rejecting undoes the macro.
 */
#include "dialog/NodeConfigurationDialog.h"

#include "dialog/NodePartsPage.h"
#include "project/PXNode.h"
#include "project/PXSystem.h"
#include "view/Properties/PropertyTreeView.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QTabWidget>
#include <QUndoStack>
#include <QVBoxLayout>

namespace {

// One step on the system's stack for everything a node configuration dialog
// recorded: it keeps the dialog's stack, whose one command is the macro, and
// undoes and redoes that. The changes are in the model when it is pushed, so
// the push's redo finds nothing left to redo.
class ConfigureNode : public QUndoCommand
{
public:
    explicit ConfigureNode(std::unique_ptr<QUndoStack> recording)
        : m_recording(std::move(recording))
    {
        // Reads from the member because the parameter has been moved from. Index 0 is the macro,
        // so the step shows the macro's text.
        setText(m_recording->text(0));
    }

    void undo() override { m_recording->undo(); }
    void redo() override { m_recording->redo(); }

private:
    std::unique_ptr<QUndoStack> m_recording;
};

} // namespace

NodeConfigurationDialog::NodeConfigurationDialog(PXNode *node, QWidget *parent)
    : QDialog(parent)
    , m_buttonBox(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this))
    , m_node(node)
    , m_undoStack(std::make_unique<QUndoStack>())
    , m_tabs(new QTabWidget(this))
{
    setWindowTitle(tr("Configure Node: ") + node->name());
    // Opened before the pages receive the stack, so whatever they push becomes a child of this
    // macro.
    m_undoStack->beginMacro(tr("configure node"));

    auto *layout = new QVBoxLayout(this);
    layout->addWidget(m_tabs);
    layout->addWidget(m_buttonBox);

    m_propertyTree = new PropertyTreeView(PropertyTreeView::KeepEveryEdit, m_tabs);
    m_propertyTree->setFrameShape(QFrame::NoFrame);
    m_propertyTree->setObject(node, m_undoStack.get());
    m_tabs->addTab(m_propertyTree, QStringLiteral("Properties"));
    m_devicesPage = new EditDevicesDialog(node, m_undoStack.get(), this);
    m_tabs->addTab(m_devicesPage, QStringLiteral("Device Drivers"));
    m_linkPortsPage = new LinkPortsWidget(node, m_undoStack.get(), this);
    m_tabs->addTab(m_linkPortsPage, QStringLiteral("Link Ports"));

    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &NodeConfigurationDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &NodeConfigurationDialog::reject);
    connect(node, &PXObject::updated, this, &NodeConfigurationDialog::checkNodeIsValid);
}

// Defined here, where QUndoStack is a complete type, as the unique_ptr needs for deleting it.
NodeConfigurationDialog::~NodeConfigurationDialog() = default;

QPushButton *NodeConfigurationDialog::okButton() const
{
    return m_buttonBox->button(QDialogButtonBox::Ok);
}

void NodeConfigurationDialog::accept()
{
    endRecording();
    // Counted after endRecording(), which may add a last edit. An empty macro is dropped, so the
    // system's stack gains no step that does nothing. Both branches leave m_undoStack null.
    if (m_undoStack->command(0)->childCount() > 0)
        m_node->system()->undoStack()->push(new ConfigureNode(std::move(m_undoStack)));
    else
        m_undoStack.reset();
    QDialog::accept();
}

void NodeConfigurationDialog::reject()
{
    endRecording();
    // QUndoStack refuses to undo while a macro is open, so the recording has to be ended first.
    m_undoStack->undo();
    QDialog::reject();
}

void NodeConfigurationDialog::endRecording()
{
    // Open editors are settled before the macro ends; a later push would become a separate command
    // outside it.
    m_propertyTree->commitPendingEdit();
    m_devicesPage->settleOpenEdit();
    m_linkPortsPage->settleOpenEdit();
    m_undoStack->endMacro();
}

void NodeConfigurationDialog::checkNodeIsValid()
{
    // The result is stored so that a change on another tab can be combined with it without
    // checking the node again.
    m_nodeIsValid = m_node->isValid();
    updateOkButton();
}

void NodeConfigurationDialog::setDeviceIsValid(bool f)
{
    m_devicesAreValid = f;
    updateOkButton();
}

void NodeConfigurationDialog::setLinkPortIsValid(bool f)
{
    m_linkPortsAreValid = f;
    updateOkButton();
}

void NodeConfigurationDialog::updateOkButton()
{
    okButton()->setEnabled(m_nodeIsValid && m_devicesAreValid && m_linkPortsAreValid);
}
