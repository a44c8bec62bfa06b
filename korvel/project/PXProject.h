#pragma once

#include "files/SaveJournal.h"
#include "project/PXObject.h"

#include <QHash>
#include <QSet>
#include <QString>
#include <QStringList>

class PXSystem;

// The open project: its project file and folder, the system description it
// names, the project-wide registries of unique values, and the top Makefile.
class PXProject : public PXObject
{
public:
    explicit PXProject(QObject *parent = nullptr);

    QSet<QString> *uniqueValues(const QString &attribute) override;

    // Opens the project file and its system description; false, after telling
    // the user why, when the project cannot be opened.
    bool load(const QString &path);
    bool save(const QString &path);
    bool writeMakefile();
    // The files that a save to path writes: the project file and, when absent,
    // the top Makefile.
    QStringList filesOfSave(const QString &path) const;
    // True when the caller may close the project; asks before unsaved changes go.
    bool maybeSave();
    void setSystemPath(const QString &projectFilePath);
    void restoreTrash();

    PXSystem *system() const { return m_system; }
    QString projectDirectory() const { return m_directory; }
    QString fileName() const { return m_fileName; }
    QString systemRelativePath() const { return m_systemRelativePath; }

private:
    QString makefilePath() const;
    bool readProjectFile(const QString &path);
    // Finishes a save that was cut short once all its files were written, and
    // says so; true when its record stays because it could not be finished
    // (told to the user).
    bool finishInterruptedSave() const;
    // What completing such a save did: how many files took their places, and
    // which files that had changed since were kept, and where their new bytes are.
    static QString completionText(const SaveJournal::Completion &completion);
    void removeAbandonedTemporaries() const;
    // Loads the system description of the project file at path; where the RTOS
    // folder is what failed, offers the project settings and loads again with
    // the folder chosen there. Every failure is told to the user.
    bool loadSystem(const QString &path);
    static QString failureText(const QString &path, const QStringList &reasons);
    void setProjectFile(const QString &path);

    PXSystem *m_system = nullptr;
    QString m_fileName;
    QString m_directory;
    QString m_systemRelativePath;
    QHash<QString, QSet<QString>> m_registries;
};
