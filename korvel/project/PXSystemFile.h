#pragma once

#include "project/PXNameRules.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

class PXSystem;
class QDomDocument;
class QDomElement;

// The system description on disk: reads the document into a system (its root,
// the meta-model and help collection of its RTOS folder, then its nodes, node
// groups, links, bodies and memory groups), writes the system back as a document,
// and writes the project's environment.mk beside it.
class PXSystemFile
{
public:
    explicit PXSystemFile(PXSystem *system);

    // Reads the document at path into the empty system; a non-null override
    // replaces the document's rtosDir. False (reported) when it cannot be used.
    bool read(const QString &path, const QString &rtosDirOverride) const;
    // Why the system cannot be written as it is; empty when it can.
    QString refusal() const;
    // The bytes of the system's document, which the refusal must allow.
    QByteArray document() const;
    // Why environment.mk cannot be written for the system; empty when it can.
    QString environmentRefusal() const;
    // The text of environment.mk, which its refusal must allow.
    QByteArray environment() const;
    // Writes environment.mk when the project folder has none; false (reported)
    // when it cannot be written.
    bool writeEnvironment() const;

private:
    // Whether the root is a system description of a version that is read.
    bool isReadableRoot(const QDomElement &root) const;
    // Takes the RTOS folder and loads its meta-model; a folder that cannot be
    // used is noted as one that another folder may mend.
    bool readRtosDir(const QDomElement &root, const QString &rtosDirOverride) const;
    bool readChildren(const QDomElement &root) const;
    // Makes an object of the element and adds it to the system; false (and
    // nothing added) when the element cannot be read.
    template <typename Object>
    bool readObject(const QDomElement &element, void (PXSystem::*add)(Object *)) const;
    // A link whose ends cannot be found is left out, and noted for the user.
    void readLink(const QDomElement &element) const;
    bool readBodies(const QDomElement &element) const;
    bool readMemoryGroups(const QDomElement &element) const;
    // Names follow the rules that the dialogs keep to (those of nodes, node
    // groups and entities name code, folders and files of the build): the
    // first that does not is reported with the file and the line that hold it.
    bool namesFollowTheRules(const QString &path, const QDomElement &root) const;
    // The role of the element's name in the rules: "node", "node group",
    // "entity", "memory group", or empty for an element of none.
    QString roleOf(const QDomElement &element) const;
    // The line of the element that holds the name that breaks a rule; 0 when
    // none is found.
    int lineOf(const QDomElement &root, const PXNameRules::Breach &breach) const;
    // The objects whose references to nodes or entities resolve to none, described.
    QStringList unresolvedReferences() const;
    QDomElement bodiesElement(QDomDocument &document) const;
    // The name of the project's file, which the build's make files name.
    QString projectFileName() const;
    QDomElement memoryGroupsElement(QDomDocument &document) const;

    PXSystem *m_system;
};
