#pragma once

#include <QDialog>

class PropertyTreeView;
class PXObject;
class QDialogButtonBox;
class QPushButton;
class QUndoStack;
class QVBoxLayout;

// What the dialogs that show one object's property list share: the list over an
// undo stack of the dialog's own, so that its edits never reach the system's
// stack; every finished edit is kept there whatever the object's validity; OK
// and Cancel below the list.
class PropertyListDialog : public QDialog
{
    Q_OBJECT
public:
    ~PropertyListDialog() override;

    PXObject *object() const { return m_object; }
    QUndoStack *undoStack() const { return m_undoStack; }
    PropertyTreeView *tree() const { return m_tree; }
    QDialogButtonBox *buttonBox() const { return m_buttonBox; }
    QPushButton *okButton() const;

protected:
    PropertyListDialog(PXObject *object, QWidget *parent);

    QVBoxLayout *dialogLayout() const { return m_layout; }
    // Commits an editor still open, so that its edit is on the dialog's stack.
    void settleOpenEdit();

private:
    PXObject *m_object;
    QVBoxLayout *m_layout;
    QUndoStack *m_undoStack;
    PropertyTreeView *m_tree;
    QDialogButtonBox *m_buttonBox;
};
