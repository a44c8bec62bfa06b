/*
 * Each wizard holds a single ProjectLocationPage, which collects the input, and its getters read
 * straight from that page, so no answer is stored here.
 */
#include "dialog/ProjectWizards.h"

#include "dialog/ProjectLocationPage.h"

NewProjectWizard::NewProjectWizard()
    : m_page(new ProjectLocationPage(this, true))
{
    setWindowTitle(tr("New Project"));
    addPage(m_page);
}

QString NewProjectWizard::projectPath() const
{
    return m_page->projectPath();
}

QString NewProjectWizard::rtosDir() const
{
    return m_page->rtosDir();
}

SaveProjectAsWizard::SaveProjectAsWizard(const QString &projectFolder)
    : m_page(new ProjectLocationPage(this, false, projectFolder))
{
    setWindowTitle(tr("Save Project As"));
    addPage(m_page);
    // NewProjectWizard uses the same page class, so the wording for a copy is set here.
    m_page->setTitle(tr("Save Project As"));
    m_page->setSubTitle(tr("Enter new location of project"));
}

QString SaveProjectAsWizard::projectPath() const
{
    return m_page->projectPath();
}
