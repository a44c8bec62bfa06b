#pragma once

#include <QWizard>

class ProjectLocationPage;

// Asks where a new project goes: its name, RTOS folder and location.
class NewProjectWizard : public QWizard
{
    Q_OBJECT
public:
    NewProjectWizard();

    QString projectPath() const;
    QString rtosDir() const;
    ProjectLocationPage *locationPage() const { return m_page; }

private:
    ProjectLocationPage *m_page;
};

// Asks for the new name and location of a copy of the project in projectFolder.
class SaveProjectAsWizard : public QWizard
{
    Q_OBJECT
public:
    explicit SaveProjectAsWizard(const QString &projectFolder);

    QString projectPath() const;
    ProjectLocationPage *locationPage() const { return m_page; }

private:
    ProjectLocationPage *m_page;
};
