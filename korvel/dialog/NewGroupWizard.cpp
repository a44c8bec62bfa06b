/*
 * Asks for the name of a new memory group and lets the wizard finish only while the system reports
 * that name as free. Each edit emits completeChanged(), which makes the wizard call isComplete()
 * again. The wizard's groupName() reads the field through the page.
 */
#include "dialog/NewGroupWizard.h"

#include "project/PXSystem.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QRegExpValidator>

NewGroupPage::NewGroupPage(PXSystem *system, QWizard *parent)
    : QWizardPage(parent)
    , m_system(system)
    , m_nameEdit(new QLineEdit(this))
{
    setPixmap(QWizard::LogoPixmap, QPixmap(QStringLiteral(":/wizardLogo.png")));
    auto *layout = new QGridLayout(this);
    layout->setContentsMargins(5, 5, 5, 5);
    layout->addWidget(new QLabel(tr("Memory Group Name:"), this), 0, 0);
    layout->addWidget(m_nameEdit, 0, 1);
    m_nameEdit->setValidator(new QRegExpValidator(QRegExp(QStringLiteral("[A-Za-z0-9_]+")), m_nameEdit));
    connect(m_nameEdit, &QLineEdit::textChanged, this, &QWizardPage::completeChanged);
    registerField(QStringLiteral("Entrypoint*"), m_nameEdit);
}

bool NewGroupPage::isComplete() const
{
    // The base class's check is not called, so the system's answer alone decides, for an empty
    // field too.
    return m_system->isFreeMemoryGroupName(groupName());
}

QString NewGroupPage::groupName() const
{
    return m_nameEdit->text();
}

NewGroupWizard::NewGroupWizard(PXSystem *system, QWidget *parent)
    : QWizard(parent)
    , m_page(new NewGroupPage(system, this))
{
    setWindowTitle(tr("Create a new Memory Group"));
    addPage(m_page);
}

QString NewGroupWizard::groupName() const
{
    return m_page->groupName();
}
