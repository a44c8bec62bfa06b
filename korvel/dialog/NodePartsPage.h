#pragma once

#include "dialog/NodePartCommands.h"

#include <QStringList>
#include <QWidget>

#include <memory>

class NodeConfigurationDialog;
class NodePartsModel;
class PropertyTreeView;
class PXNodePart;
class QComboBox;
class QLabel;
class QToolButton;
class QUndoCommand;
class QUndoStack;

// A page of the node configuration dialog over one kind of the node's parts,
// its link ports or its devices: a chooser of the parts by name, a "+" button
// whose menu adds a part of one of the types the node's platform defines, a "-"
// button that removes the chosen part, and the chosen part's property list.
// Additions, removals and property edits go onto the dialog's undo stack. While
// the part last changed is invalid, the chooser and "+" are locked and the
// dialog is told so.
class NodePartsPage : public QWidget
{
    Q_OBJECT
public:
    ~NodePartsPage() override;

    PXNodePart *currentPart() const { return m_current; }
    QComboBox *chooser() const { return m_chooser; }
    QToolButton *addButton() const { return m_addButton; }
    QToolButton *removeButton() const { return m_removeButton; }
    QLabel *caption() const { return m_caption; }
    PropertyTreeView *tree() const { return m_tree; }
    NodePartsModel *partsModel() const { return m_model.get(); }

    // Commits an editor still open, so that its edit is on the dialog's stack.
    void settleOpenEdit();

protected:
    // The model is owned by the page; types are the entries of the "+" menu;
    // captionText has %1 for the part's type.
    NodePartsPage(PXNode *node, QUndoStack *undoStack, NodeConfigurationDialog *dialog,
                  std::unique_ptr<NodePartsModel> model, const QStringList &types, const QString &captionText);

    PXNode *node() const { return m_node; }
    NodeConfigurationDialog *dialog() const { return m_dialog; }
    // Checks the changed part (none counts as valid), locks or frees the chooser
    // and "+", and tells the dialog.
    void checkPartIsValid(PXNodePart *part);

    // A new part of the type, owned by the node and not yet listed by it.
    virtual PXNodePart *createPart(const QString &type) = 0;
    virtual QUndoCommand *addCommand(PXNodePart *part) = 0;
    virtual QUndoCommand *removeCommand(PXNodePart *part) = 0;
    // False, after logging why, when the part must stay.
    virtual bool mayRemove(PXNodePart *part) const = 0;
    virtual void reportValidity(bool valid) = 0;

private slots:
    void currentChanged(int index);
    void addPart(const QString &type);
    void removeCurrentPart();

private:
    void showPart(PXNodePart *part);

    PXNode *m_node;
    PXNodePart *m_current = nullptr;
    QLabel *m_caption;
    QComboBox *m_chooser;
    std::unique_ptr<NodePartsModel> m_model;
    PropertyTreeView *m_tree;
    QToolButton *m_addButton;
    QToolButton *m_removeButton;
    QUndoStack *m_undoStack;
    NodeConfigurationDialog *m_dialog;
    QString m_captionText;
};

// A page over parts of the class Part, added and removed by the commands Add and
// Remove.
template <class Part, class Add, class Remove>
class NodePartsPageOf : public NodePartsPage
{
protected:
    using NodePartsPage::NodePartsPage;

    PXNodePart *createPart(const QString &type) override
    {
        auto *part = new Part(node());
        part->setType(type);
        return part;
    }
    QUndoCommand *addCommand(PXNodePart *part) override { return new Add(node(), static_cast<Part *>(part)); }
    QUndoCommand *removeCommand(PXNodePart *part) override { return new Remove(node(), static_cast<Part *>(part)); }
};

// The "Link Ports" page. A link port that a link of the system ends at cannot
// be removed.
class LinkPortsWidget : public NodePartsPageOf<PXLinkPort, AddLinkPort, RemoveLinkPort>
{
    Q_OBJECT
public:
    LinkPortsWidget(PXNode *node, QUndoStack *undoStack, NodeConfigurationDialog *parent);

private:
    bool mayRemove(PXNodePart *part) const override;
    void reportValidity(bool valid) override;
};

// The "Device Drivers" page. A device that a link port of the node names as its
// device driver cannot be removed.
class EditDevicesDialog : public NodePartsPageOf<PXDevice, AddDevice, RemoveDevice>
{
    Q_OBJECT
public:
    EditDevicesDialog(PXNode *node, QUndoStack *undoStack, NodeConfigurationDialog *parent);

private:
    bool mayRemove(PXNodePart *part) const override;
    void reportValidity(bool valid) override;
};
