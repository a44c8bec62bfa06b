/*
 * Holds the combo box that the derived editors fill through offer() and lay out with their buttons
 * through addButtons().
 */
#include "project/editors/EntityChoiceEditor.h"

#include "project/PXEntity.h"
#include "project/PXSystem.h"
#include "project/editors/PropertyEditorLayout.h"

#include <QComboBox>

EntityChoiceEditor::EntityChoiceEditor(PXObject *owner, QWidget *parent)
    : QWidget(parent)
    , m_owner(dynamic_cast<PXEntity *>(owner))
    , m_comboBox(new QComboBox(this))
{
    Q_ASSERT(m_owner);
    // activated() comes only from the user's choice, so filling the box in offer() does not
    // announce sync(). Code that selects an entry itself has to emit sync().
    connect(m_comboBox, QOverload<int>::of(&QComboBox::activated), this, &EntityChoiceEditor::sync);
}

QString EntityChoiceEditor::value() const
{
    return m_comboBox->currentText();
}

PXSystem *EntityChoiceEditor::system() const
{
    return qobject_cast<PXSystem *>(m_owner->parent());
}

void EntityChoiceEditor::addButtons(const QList<QWidget *> &buttons)
{
    layOutPropertyEditor(this, QList<QWidget *>{m_comboBox} + buttons, m_comboBox);
}

void EntityChoiceEditor::offer(const QStringList &names, const QString &value)
{
    m_comboBox->clear();
    m_comboBox->addItems(names);
    m_comboBox->setCurrentIndex(qMax(m_comboBox->findText(value), 0));
}
