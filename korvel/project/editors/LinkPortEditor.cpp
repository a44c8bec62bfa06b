/*
 * Picks a link port in two steps that share one place on screen: a node combo box and a port combo
 * box, of which one is shown at a time. The chosen node determines the port list, so fillLinkPorts
 * runs after a change of node, and a caller must use setNode before setLinkPort. The toggle button
 * is rewired at each switch.
 */
#include "project/editors/LinkPortEditor.h"

#include "project/PXLinkPort.h"
#include "project/PXNode.h"
#include "project/PXSystem.h"
#include "project/editors/PropertyEditorLayout.h"

#include <QComboBox>
#include <QStringListModel>
#include <QToolButton>

LinkPortEditor::LinkPortEditor(PXSystem *system, QWidget *parent)
    : QWidget(parent)
    , m_system(system)
    , m_nodeComboBox(new QComboBox(this))
    , m_toggleButton(propertyEditorButton(this, QStringLiteral("<")))
    , m_linkPortComboBox(new QComboBox(this))
{
    for (const PXNode *node : system->nodes())
        m_nodeNames << node->fullName();
    m_nodeComboBox->setModel(new QStringListModel(m_nodeNames, m_nodeComboBox));
    m_nodeComboBox->hide();
    layOutPropertyEditor(this, {m_nodeComboBox, m_toggleButton, m_linkPortComboBox}, m_linkPortComboBox);
    connect(m_nodeComboBox, QOverload<int>::of(&QComboBox::activated), this, &LinkPortEditor::showLinkPort);
    connect(m_toggleButton, &QToolButton::clicked, this, &LinkPortEditor::showNode);
    // activated() comes only from the user's choice, so setNode and setLinkPort do not emit
    // sync().
    connect(m_linkPortComboBox, QOverload<int>::of(&QComboBox::activated), this, &LinkPortEditor::sync);
}

QString LinkPortEditor::nodeName() const
{
    return m_nodeComboBox->currentText();
}

QString LinkPortEditor::linkPortName() const
{
    return m_linkPortComboBox->currentText();
}

void LinkPortEditor::setNode(const QString &fullName)
{
    // An unlisted name gives index -1, which clears the selection and leaves the current text
    // empty for the port lookup.
    m_nodeComboBox->setCurrentIndex(m_nodeNames.indexOf(fullName));
    fillLinkPorts();
}

void LinkPortEditor::setLinkPort(const QString &name)
{
    m_linkPortComboBox->setCurrentIndex(m_linkPortNames.indexOf(name));
}

void LinkPortEditor::showNode()
{
    showCombo(m_nodeComboBox);
}

void LinkPortEditor::showLinkPort()
{
    showCombo(m_linkPortComboBox);
    // Ports are read again here because the user may have chosen another node; the fresh model
    // moves the port choice to its first entry.
    fillLinkPorts();
}

void LinkPortEditor::showCombo(QComboBox *shown)
{
    const bool nodes = shown == m_nodeComboBox;
    QComboBox *hidden = nodes ? m_linkPortComboBox : m_nodeComboBox;
    // The focus stays in the editor: a focused combo box that is hidden would
    // pass it on outside, which ends the edit in a property list.
    const bool hadFocus = hidden->hasFocus();
    shown->show();
    setFocusProxy(shown);
    if (hadFocus)
        shown->setFocus();
    hidden->hide();
    m_toggleButton->setText(nodes ? QStringLiteral(">") : QStringLiteral("<"));
    // Exactly one slot may hang on the button, or a click would switch both ways. A slot connected
    // during a click is first called at the next one.
    disconnect(m_toggleButton, &QToolButton::clicked, this, nullptr);
    connect(m_toggleButton, &QToolButton::clicked, this, nodes ? &LinkPortEditor::showLinkPort : &LinkPortEditor::showNode);
}

void LinkPortEditor::fillLinkPorts()
{
    m_linkPortNames.clear();
    if (const PXNode *node = m_system->node(m_nodeComboBox->currentText())) {
        for (const PXLinkPort *port : node->linkPorts())
            m_linkPortNames << port->value(QStringLiteral("name"));
    }
    // As a child of the combo box, the previous model is deleted by it when the new one is set.
    m_linkPortComboBox->setModel(new QStringListModel(m_linkPortNames, m_linkPortComboBox));
}
