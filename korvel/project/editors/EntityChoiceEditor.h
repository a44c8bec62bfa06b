#pragma once

#include <QList>
#include <QWidget>

class PXEntity;
class PXObject;
class PXSystem;
class QComboBox;

// What the entry-point and the membership editor share: a combo box of names
// (the focus proxy) for a property of an entity of the system, followed by the
// editor's tool buttons. Activating the combo box announces sync().
class EntityChoiceEditor : public QWidget
{
    Q_OBJECT
public:
    // The combo box's current text.
    QString value() const;

signals:
    void sync();

protected:
    // The owner is the entity whose property is edited; its QObject parent is the system.
    EntityChoiceEditor(PXObject *owner, QWidget *parent);

    PXEntity *owner() const { return m_owner; }
    PXSystem *system() const;
    QComboBox *comboBox() const { return m_comboBox; }
    // Lays the combo box and the buttons out, left to right.
    void addButtons(const QList<QWidget *> &buttons);
    // Offers the names and selects the value, or the first name when the value is
    // not offered.
    void offer(const QStringList &names, const QString &value);

private:
    PXEntity *m_owner;
    QComboBox *m_comboBox;
};
