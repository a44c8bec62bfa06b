#pragma once

#include <QStringList>
#include <QWidget>

class PXSystem;
class QComboBox;
class QToolButton;

// Edits one end of a net link: the link-port combo box of the chosen node, and
// behind a toggle button ("<" shows the nodes, ">" goes back to the ports) the
// node combo box with the full names of the system's nodes, read once when the
// editor is made.
class LinkPortEditor : public QWidget
{
    Q_OBJECT
public:
    LinkPortEditor(PXSystem *system, QWidget *parent);

    QString nodeName() const;
    QString linkPortName() const;
    // Selects the node (nothing when it is not listed) and offers its link ports.
    void setNode(const QString &fullName);
    // Selects the link port (nothing when the node has none of that name).
    void setLinkPort(const QString &name);

signals:
    void sync();

private slots:
    void showNode();
    void showLinkPort();

private:
    // Shows one of the two combo boxes and hides the other; the toggle button then
    // leads to the other one.
    void showCombo(QComboBox *shown);
    // Offers the link ports of the node chosen in the node combo box.
    void fillLinkPorts();

    PXSystem *m_system;
    QStringList m_nodeNames;
    QStringList m_linkPortNames;
    QComboBox *m_nodeComboBox;
    QToolButton *m_toggleButton;
    QComboBox *m_linkPortComboBox;
};
