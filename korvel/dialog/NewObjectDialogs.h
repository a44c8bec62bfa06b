#pragma once

#include "dialog/PropertyListDialog.h"

class KDNodeGroup;
class PXEntity;
class PXLink;
class PXNode;

// The dialog in which a new object of the diagrams is filled in before it joins
// the design: its Finish button is enabled only while the object is valid. The
// caller makes the object and keeps it only when the dialog is accepted; the
// edits stay in the object either way.
class NewObjectDialog : public PropertyListDialog
{
    Q_OBJECT
protected:
    // An empty title sets none; an empty OK text keeps the standard one.
    NewObjectDialog(PXObject *object, const QString &title, const QString &okText, QWidget *parent);

private slots:
    void checkIsValid();
};

// Titled "New <type>".
class NewEntityDialog : public NewObjectDialog
{
    Q_OBJECT
public:
    NewEntityDialog(PXEntity *entity, QWidget *parent);
};

// Titled "New <type> node".
class NewNodeDialog : public NewObjectDialog
{
    Q_OBJECT
public:
    NewNodeDialog(PXNode *node, QWidget *parent);
};

// Titled "New <type> nodeGroup".
class NewNodeGroupDialog : public NewObjectDialog
{
    Q_OBJECT
public:
    NewNodeGroupDialog(KDNodeGroup *nodeGroup, QWidget *parent);
};

// Without a window title: a bold "New NetLink" and a line above the list, and
// the standard OK button.
class NewLinkDialog : public NewObjectDialog
{
    Q_OBJECT
public:
    NewLinkDialog(PXLink *link, QWidget *parent);
};
