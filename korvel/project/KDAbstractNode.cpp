#include "KDAbstractNode.h"

#include "PXSystem.h"

KDAbstractNode::KDAbstractNode(QObject *parent)
    : PXObject(parent)
{
}

PXSystem *KDAbstractNode::system() const
{
    return qobject_cast<PXSystem *>(parent());
}

void KDAbstractNode::add(QStringList &list, const QString &value,
                         void (PXSystem::*announce)(KDAbstractNode *, QString))
{
    list.append(value);
    if (PXSystem *owner = system())
        emit (owner->*announce)(this, value);
}

void KDAbstractNode::remove(QStringList &list, const QString &value,
                            void (PXSystem::*announce)(KDAbstractNode *, QString))
{
    list.removeOne(value);
    if (PXSystem *owner = system())
        emit (owner->*announce)(this, value);
}

void KDAbstractNode::addFile(const QString &file) { add(m_files, file, &PXSystem::fileAdded); }
void KDAbstractNode::removeFile(const QString &file) { remove(m_files, file, &PXSystem::fileRemoved); }
void KDAbstractNode::addLib(const QString &lib) { add(m_libs, lib, &PXSystem::libAdded); }
void KDAbstractNode::removeLib(const QString &lib) { remove(m_libs, lib, &PXSystem::libRemoved); }
void KDAbstractNode::addQelLib(const QString &lib) { add(m_qelLibs, lib, &PXSystem::qelLibAdded); }
void KDAbstractNode::removeQelLib(const QString &lib) { remove(m_qelLibs, lib, &PXSystem::qelLibRemoved); }
void KDAbstractNode::addLibraryPath(const QString &path) { add(m_libraryPaths, path, &PXSystem::libraryPathAdded); }
void KDAbstractNode::removeLibraryPath(const QString &path) { remove(m_libraryPaths, path, &PXSystem::libraryPathRemoved); }
void KDAbstractNode::addIncludePath(const QString &path) { add(m_includePaths, path, &PXSystem::includePathAdded); }
void KDAbstractNode::removeIncludePath(const QString &path) { remove(m_includePaths, path, &PXSystem::includePathRemoved); }
void KDAbstractNode::addCFlag(const QString &flag) { add(m_cFlags, flag, &PXSystem::cFlagAdded); }
void KDAbstractNode::removeCFlag(const QString &flag) { remove(m_cFlags, flag, &PXSystem::cFlagRemoved); }
void KDAbstractNode::addLdFlag(const QString &flag) { add(m_ldFlags, flag, &PXSystem::ldFlagAdded); }
void KDAbstractNode::removeLdFlag(const QString &flag) { remove(m_ldFlags, flag, &PXSystem::ldFlagRemoved); }

