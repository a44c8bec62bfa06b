#pragma once

#include "project/PXProperty.h"

class LinkPortEditor;
class PXLinkPort;
class PXNode;
class PXSystem;

// One end of a net link: a node of the system and one of its link ports, written
// as the node's full name, a colon and the port's name.
class PXLinkPortProperty : public PXWidgetEditedProperty<PXReferenceProperty, LinkPortEditor>
{
public:
    PXLinkPortProperty(PXObject *owner, PXSystem *system, const QString &nodeText = QLatin1String(""));

    QString value() const override;
    void setValue(const QString &text) override;
    bool isValid(const QString &candidate) const override;
    bool isValid() override;
    void setEditorData(QWidget *editor) const override;
    QString editorValue(QWidget *editor) const override;
    PXAbstractProperty *clone() const override;

    PXNode *node() const;
    bool setLinkPort(const QString &portName);
    QString linkPortName() const;
    PXLinkPort *linkPort() const { return m_linkPort; }

private:
    LinkPortEditor *makeEditor(QWidget *parent) const override;

    PXSystem *m_system;
    PXLinkPort *m_linkPort = nullptr;
    QString m_portName;
};
