#pragma once

#include <QString>
#include <QStringList>

class RandomActionDriver;

// What happens to a project's files behind the designer's back, as the random
// runs of the main window do it: text appended to the system description or a
// source, environment.mk replaced by a link to itself, the project file renamed
// away and back, a file deleted, a folder made read-only; and the project file
// and system description put back as they were. Each change is noted
// in the driver's log; every folder made read-only is made writable again by
// makeAllWritable() (and by the destructor), so that the run's folder can go.
class ProjectDiskChanges
{
public:
    explicit ProjectDiskChanges(RandomActionDriver &driver);
    ~ProjectDiskChanges();
    ProjectDiskChanges(const ProjectDiskChanges &) = delete;
    ProjectDiskChanges &operator=(const ProjectDiskChanges &) = delete;

    // The project the changes are made to: its project file, and its system
    // description relative to the project's folder.
    void setProject(const QString &projectFile, const QString &systemRelativePath);

    void appendToSystem();
    void appendToSource();
    void linkEnvironmentToItself();
    void removeEnvironment();
    void renameProjectFileAway();
    void renameProjectFileBack();
    void deleteFile();
    void makeFolderReadOnly();
    void makeAllWritable();
    // Writes the project file anew and puts the system description given in
    // place of the project's, so that the project opens again.
    void restoreProjectFiles(const QString &originalSystem);

private:
    QString folder() const;
    // The regular files under the project's folder, sorted, links excluded.
    QStringList files() const;
    void appendTo(const QString &path, const QByteArray &text);

    RandomActionDriver &m_driver;
    QString m_projectFile;
    QString m_systemRelativePath;
    QStringList m_readOnly;
};
