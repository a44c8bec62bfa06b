/*
 * Keeps the chooser, the property tree and the node in step around one shared value, m_current,
 * the part on show. A choice in the chooser goes through currentChanged() to showPart(). Adding
 * and removing push undo commands, and the model hears of the change from the node's signals,
 * which in turn moves the chooser. The two concrete pages supply the model, the types, the removal
 * rule and the dialog flag to report validity to.
 */
#include "dialog/NodePartsPage.h"

#include "dialog/NodeConfigurationDialog.h"
#include "dialog/NodePartsModel.h"
#include "project/PXLink.h"
#include "project/PXLog.h"
#include "project/PXPlatform.h"
#include "project/PXSystem.h"
#include "view/Properties/PropertyTreeView.h"

#include <QComboBox>
#include <QGridLayout>
#include <QLabel>
#include <QMenu>
#include <QToolButton>
#include <QUndoStack>

namespace {

const QString nameKey = QStringLiteral("name");

// The types that the node's platform defines, in its table's order; none when
// the meta-model has no platform of the node's type.
QStringList linkPortTypes(const PXNode *node)
{
    const PXPlatform *platform = node->platform();
    return platform ? platform->metaLinkPorts.keys() : QStringList();
}

QStringList deviceTypes(const PXNode *node)
{
    const PXPlatform *platform = node->platform();
    return platform ? platform->metaDevices.keys() : QStringList();
}

} // namespace

NodePartsPage::NodePartsPage(PXNode *node, QUndoStack *undoStack, NodeConfigurationDialog *dialog,
                             std::unique_ptr<NodePartsModel> model, const QStringList &types,
                             const QString &captionText)
    : QWidget(dialog)
    , m_node(node)
    , m_caption(new QLabel(this))
    , m_chooser(new QComboBox(this))
    , m_model(std::move(model))
    , m_tree(new PropertyTreeView(PropertyTreeView::KeepEveryEdit, this))
    , m_addButton(new QToolButton(this))
    , m_removeButton(new QToolButton(this))
    , m_undoStack(undoStack)
    , m_dialog(dialog)
    , m_captionText(captionText)
{
    auto *layout = new QGridLayout(this);
    m_chooser->setModel(m_model.get());
    layout->addWidget(m_chooser, 1, 1);
    connect(m_chooser, QOverload<int>::of(&QComboBox::currentIndexChanged), this, &NodePartsPage::currentChanged);

    m_addButton->setText(QStringLiteral("+"));
    m_addButton->setPopupMode(QToolButton::InstantPopup);
    auto *typeMenu = new QMenu(m_addButton);
    // The type is captured by value because the action can fire long after the loop variable is
    // gone.
    for (const QString &type : types)
        connect(typeMenu->addAction(type), &QAction::triggered, this, [this, type] { addPart(type); });
    m_addButton->setMenu(typeMenu);
    layout->addWidget(m_addButton, 1, 2);

    m_removeButton->setText(QStringLiteral("-"));
    connect(m_removeButton, &QToolButton::clicked, this, &NodePartsPage::removeCurrentPart);
    layout->addWidget(m_removeButton, 1, 3);

    layout->addWidget(m_caption, 2, 1, 1, 3);
    layout->addWidget(m_tree, 3, 1, 1, 3);

    // The chooser picked its first row inside setModel(), before its signal was connected, so that
    // row is shown by hand here.
    if (m_chooser->count() > 0)
        currentChanged(0);
}

// Members are destroyed before QWidget deletes the child widgets, so a late signal would otherwise
// run currentChanged() while m_model is being torn down.
NodePartsPage::~NodePartsPage()
{
    // The model goes before the chooser, which then changes its current index.
    disconnect(m_chooser, nullptr, this, nullptr);
}

void NodePartsPage::settleOpenEdit()
{
    m_tree->commitPendingEdit();
}

// Does nothing when the chooser merely arrives at the part already on show. With no current part
// row() gives -1, which equals the index of an empty chooser, so that case returns too.
void NodePartsPage::currentChanged(int index)
{
    if (m_model->row(m_current) == index)
        return;
    showPart(m_model->part(index));
}

void NodePartsPage::showPart(PXNodePart *part)
{
    m_current = part;
    m_tree->setObject(part, m_undoStack);
    m_caption->setText(part ? m_captionText.arg(part->type()) : QString());
}

void NodePartsPage::addPart(const QString &type)
{
    PXNodePart *part = createPart(type);
    // Set before the push: the chooser may select the new row by itself when the list was empty,
    // and currentChanged() then finds the part already current and leaves the showing to the end
    // of this method.
    m_current = part;
    m_undoStack->push(addCommand(part));
    checkPartIsValid(part);
    // The row exists only after the push has made the node list the part. An invalid new part has
    // locked the chooser by now, but disabling stops user input, not this call.
    m_chooser->setCurrentIndex(m_model->row(part));
    showPart(part);
}

void NodePartsPage::removeCurrentPart()
{
    PXNodePart *part = m_current;
    if (!part || !mayRemove(part))
        return;
    // The tree lets go of the part before the command takes it out of the node. Since m_current is
    // now null, any row the chooser then selects counts as a change and is shown.
    showPart(nullptr);
    m_undoStack->push(removeCommand(part));
    // Whatever was invalid about the removed part no longer matters, so the chooser and "+" are
    // freed.
    checkPartIsValid(nullptr);
}

// Runs after an addition or removal and on each changed signal of this kind of part. The "-"
// button is not locked, which leaves a way to get rid of an invalid part.
void NodePartsPage::checkPartIsValid(PXNodePart *part)
{
    const bool valid = !part || part->isValid();
    reportValidity(valid);
    m_chooser->setEnabled(valid);
    m_addButton->setEnabled(valid);
}

LinkPortsWidget::LinkPortsWidget(PXNode *node, QUndoStack *undoStack, NodeConfigurationDialog *parent)
    : NodePartsPageOf(node, undoStack, parent, std::make_unique<LinkPortsModel>(node), linkPortTypes(node),
                    tr("%1 link port"))
{
    // The model connected to this signal first, in its constructor, so the chooser's text is
    // refreshed before validity is checked.
    connect(node, &PXNode::linkPortChanged, this, &LinkPortsWidget::checkPartIsValid);
}

bool LinkPortsWidget::mayRemove(PXNodePart *part) const
{
    const auto *port = static_cast<PXLinkPort *>(part);
    const PXLink *link = node()->system()->linkAtPort(port);
    if (!link)
        return true;
    // The far end is the one the port is not: for a port that is the link's source, the message
    // names the target node and port.
    const bool atSource = link->sourcePort() == port;
    const PXNode *farNode = atSource ? link->targetNode() : link->sourceNode();
    const PXLinkPort *farPort = atSource ? link->targetPort() : link->sourcePort();
    PXLog::critical(QStringLiteral("Unable to delete Link Port %1:%2, because it is still connected to Link Port "
                                   "%3:%4.\n\nDisconnect the Link Port completely to be able to delete it")
                        .arg(node()->value(nameKey), port->value(nameKey), farNode->value(nameKey),
                             farPort->value(nameKey)));
    return false;
}

void LinkPortsWidget::reportValidity(bool valid)
{
    dialog()->setLinkPortIsValid(valid);
}

EditDevicesDialog::EditDevicesDialog(PXNode *node, QUndoStack *undoStack, NodeConfigurationDialog *parent)
    : NodePartsPageOf(node, undoStack, parent, std::make_unique<DevicesModel>(node), deviceTypes(node),
                    tr("%1 device driver"))
{
    connect(node, &PXNode::deviceChanged, this, &EditDevicesDialog::checkPartIsValid);
}

// Ports refer to a device by its name, not by pointer, so the name is compared with each port's
// "deviceDriver" value and the first match refuses the removal.
bool EditDevicesDialog::mayRemove(PXNodePart *part) const
{
    const QString name = part->value(nameKey);
    for (const PXLinkPort *port : node()->linkPorts()) {
        if (port->value(QStringLiteral("deviceDriver")) == name) {
            PXLog::warning(QStringLiteral("Device driver is used"));
            return false;
        }
    }
    return true;
}

void EditDevicesDialog::reportValidity(bool valid)
{
    dialog()->setDeviceIsValid(valid);
}
