#pragma once

#include <QWizard>
#include <QWizardPage>

class PXSystem;
class QLineEdit;

// The one page of the new-memory-group wizard: a name that no entity and no
// memory group of the system has yet, and that does not read as no group
// ("Isolated", "Shared").
class NewGroupPage : public QWizardPage
{
    Q_OBJECT
public:
    NewGroupPage(PXSystem *system, QWizard *parent);

    bool isComplete() const override;
    QString groupName() const;

private:
    PXSystem *m_system;
    QLineEdit *m_nameEdit;
};

// Asks for the name of a new memory group. It changes nothing in the model: the
// membership editor makes the group from its result.
class NewGroupWizard : public QWizard
{
    Q_OBJECT
public:
    NewGroupWizard(PXSystem *system, QWidget *parent);

    QString groupName() const;

private:
    NewGroupPage *m_page;
};
