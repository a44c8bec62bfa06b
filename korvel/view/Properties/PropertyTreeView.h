#pragma once

#include <QTreeView>

#include <memory>

class PropertyDelegate;
class PropertyListModel;
class PXObject;
class QUndoStack;

// The tree that shows one object's property list: a PropertyDelegate for the
// value column and the PropertyListModel of the shown object, which it owns and
// replaces when another object is shown. Each closed editor settles its edit,
// with the validity check of the Properties dock or without it (dialogs).
class PropertyTreeView : public QTreeView
{
    Q_OBJECT
public:
    enum Settling { RevertInvalidEdits, KeepEveryEdit };

    // Edit triggers CurrentChanged and SelectedClicked.
    PropertyTreeView(Settling settling, QWidget *parent);
    ~PropertyTreeView() override;

    // Shows the object with its edits going to the undo stack (null: the stack of
    // the object's system); a null object shows nothing. An edit still open is
    // settled first.
    void setObject(PXObject *object, QUndoStack *undoStack = nullptr);
    // Shows nothing, without settling: the object has gone.
    void forgetObject();
    PXObject *object() const;
    PropertyListModel *propertyModel() const { return m_model.get(); }
    PropertyDelegate *propertyDelegate() const { return m_delegate; }

    // Commits the value of an open editor, closes it and so settles its edit
    // (or any edit still pending).
    void commitPendingEdit();

private:
    void replaceModel(std::unique_ptr<PropertyListModel> model);
    // Makes the name column wide enough for every name.
    void fitNameColumn();

    Settling m_settling;
    PropertyDelegate *m_delegate;
    std::unique_ptr<PropertyListModel> m_model;
};
