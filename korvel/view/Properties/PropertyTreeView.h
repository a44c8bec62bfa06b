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

    // Wide enough for every name and every value, with an editor's frame and
    // button beside the value, so that a dialog shows them whole.
    QSize sizeHint() const override;

private:
    void replaceModel(std::unique_ptr<PropertyListModel> model);
    // Makes the name column wide enough for every name.
    void fitNameColumn();
    // The width that the widest text of the column takes in its cell, in the font
    // its rows give it; a text is laid out in fractions of a pixel.
    int contentWidth(int column) const;
    // Room beside a value's text for the frame of the line edit that edits it and
    // for a button of the editor (a path editor's "...").
    int editorRoom() const;

    Settling m_settling;
    PropertyDelegate *m_delegate;
    std::unique_ptr<PropertyListModel> m_model;
};
