/*
 * Stacks a property tree above OK and Cancel, and gives the tree the dialog's own undo stack to
 * record edits on.
 */
#include "dialog/PropertyListDialog.h"

#include "view/Properties/PropertyTreeView.h"

#include <QDialogButtonBox>
#include <QPushButton>
#include <QUndoStack>
#include <QVBoxLayout>

PropertyListDialog::PropertyListDialog(PXObject *object, QWidget *parent)
    : QDialog(parent)
    , m_object(object)
    , m_layout(new QVBoxLayout(this))
    , m_undoStack(new QUndoStack(this))
    , m_tree(new PropertyTreeView(PropertyTreeView::KeepEveryEdit, this))
    , m_buttonBox(new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, Qt::Horizontal, this))
{
    m_tree->setObject(object, m_undoStack);
    m_layout->addWidget(m_tree);
    m_layout->addWidget(m_buttonBox);
    // Both slots are virtual, so a subclass that overrides accept() or reject() is reached through
    // these connections.
    connect(m_buttonBox, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(m_buttonBox, &QDialogButtonBox::rejected, this, &QDialog::reject);
}

PropertyListDialog::~PropertyListDialog() = default;

QPushButton *PropertyListDialog::okButton() const
{
    return m_buttonBox->button(QDialogButtonBox::Ok);
}

// Call this before closing or undoing a macro; otherwise text in an open editor is missing from
// the stack.
void PropertyListDialog::settleOpenEdit()
{
    m_tree->commitPendingEdit();
}
