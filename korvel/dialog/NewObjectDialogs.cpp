/*
 * Ties the OK button of a property list dialog to the validity of the object being edited. The
 * shared base checks once on construction and again on each update the object signals; the derived
 * dialogs supply only titles, button text and, for links, a heading.
 */
#include "dialog/NewObjectDialogs.h"

#include "project/KDNodeGroup.h"
#include "project/PXEntity.h"
#include "project/PXLink.h"
#include "project/PXNode.h"

#include <QFrame>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

NewObjectDialog::NewObjectDialog(PXObject *object, const QString &title, const QString &okText, QWidget *parent)
    : PropertyListDialog(object, parent)
{
    if (!title.isEmpty())
        setWindowTitle(title);
    if (!okText.isEmpty())
        okButton()->setText(okText);
    // The signal reports later changes only, so the button's first state has to be set here.
    okButton()->setEnabled(object->isValid());
    connect(object, &PXObject::updated, this, &NewObjectDialog::checkIsValid);
}

void NewObjectDialog::checkIsValid()
{
    okButton()->setEnabled(object()->isValid());
}

NewEntityDialog::NewEntityDialog(PXEntity *entity, QWidget *parent)
    : NewObjectDialog(entity, tr("New %1").arg(entity->type()), tr("Finish"), parent)
{
}

NewNodeDialog::NewNodeDialog(PXNode *node, QWidget *parent)
    : NewObjectDialog(node, tr("New %1 node").arg(node->type()), tr("Finish"), parent)
{
}

NewNodeGroupDialog::NewNodeGroupDialog(KDNodeGroup *nodeGroup, QWidget *parent)
    : NewObjectDialog(nodeGroup, tr("New %1 nodeGroup").arg(nodeGroup->type()), tr("Finish"), parent)
{
}

// The two empty strings leave the window title and button text alone; the heading and line then go
// in at positions 0 and 1, above what the base dialog already laid out.
NewLinkDialog::NewLinkDialog(PXLink *link, QWidget *parent)
    : NewObjectDialog(link, QString(), QString(), parent)
{
    auto *title = new QLabel(tr("<b>New NetLink</b>"), this);
    auto *line = new QFrame(this);
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Sunken);
    dialogLayout()->insertWidget(0, title);
    dialogLayout()->insertWidget(1, line);
}
