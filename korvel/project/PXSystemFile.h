#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <optional>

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
    // The bytes of the system's document; nothing (reported) when the system
    // cannot be written as it is.
    std::optional<QByteArray> document() const;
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
    // Names of nodes, node groups and entities name code, folders and files of
    // the build: they follow the generator's rules, reported when they do not.
    bool namesFollowTheRules() const;
    // The objects whose references to nodes or entities resolve to none, described.
    QStringList unresolvedReferences() const;
    QDomElement bodiesElement(QDomDocument &document) const;
    QDomElement memoryGroupsElement(QDomDocument &document) const;

    PXSystem *m_system;
};
