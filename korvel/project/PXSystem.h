#pragma once

#include "PXMetamodelOwner.h"
#include "PXObject.h"
#include "PXProperty.h"

#include <QDomElement>
#include <QString>

class PXProject;
class PXSystemMetamodel;
class QHelpEngine;
class QUndoStack;

// The in-memory root of one system description: its RTOS folder and version,
// the meta-model of that folder, the one undo stack of the model, and the reading
// and writing of the document with its companion files.
class PXSystem : public PXObject, public PXMetamodelOwner
{
    Q_OBJECT
public:
    // The nodes of the system by full name, the candidates of node references.
    class NodeReferenceProvider : public PXAbstractReferenceProvider
    {
    public:
        QStringList names() override;
        QObject *lookup(const QString &name) override;
        QString displayName(QObject *candidate) override;
    };

    explicit PXSystem(QObject *parent);
    ~PXSystem() override;

    QSet<QString> *uniqueValues(const QString &attribute) override;

    // Reads the document at path; a non-null override replaces its rtosDir and is
    // written back at once.
    bool load(const QString &path, const QString &rtosDirOverride = QString());
    // Writes the document to path; false (reported) when it cannot be written.
    bool save(const QString &path);
    // Saves to the document's own path when there are changes or when forced, and
    // then empties the trash folder.
    bool saveSystem(bool force);
    // Writes environment.mk when the project folder has none.
    bool writeEnvironment();

    bool isModified() const;
    QUndoStack *undoStack() const { return m_undoStack; }
    PXSystemMetamodel *metamodel() const { return m_metamodel; }
    QString systemFilePath() const { return m_systemFilePath; }
    QHelpEngine *helpEngine() const { return m_helpEngine; }
    PXProject *project() const;

    QString rtosDirValue() const override;
    QString projectDirectory() const override;
    PXAbstractReferenceProvider *nodeReferenceProvider() override { return &m_nodeReferenceProvider; }
    // The RTOS folder as a path usable from here: a relative one is taken
    // relative to the project folder.
    QString resolvedRtosDir() const;

private:
    bool readRoot(const QDomElement &root, const QString &rtosDirOverride);
    void openHelpCollection();
    void emptyTrash() const;

    QUndoStack *m_undoStack;
    PXSystemMetamodel *m_metamodel;
    NodeReferenceProvider m_nodeReferenceProvider;
    QString m_systemFilePath;
    QHelpEngine *m_helpEngine = nullptr;
};
