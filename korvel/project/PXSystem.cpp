#include "PXSystem.h"

#include "PXDomFile.h"
#include "PXLog.h"
#include "PXMakefileText.h"
#include "PXProject.h"
#include "PXPrompt.h"
#include "PXSettings.h"
#include "PXSystemMetamodel.h"
#include "PXXmlFile.h"

#include <QDir>
#include <QFile>
#include <QHelpEngine>
#include <QUndoStack>

namespace {

const QStringList acceptedVersions{QStringLiteral("2.0.0"), QStringLiteral("1.8.0"), QStringLiteral("1.6.0"),
                                   QStringLiteral("1.4.2"), QStringLiteral("1.4.1"), QStringLiteral("1.4")};
const QString writtenVersion = QStringLiteral("1.8.0");
// Where the RTOS is looked for when a document names no folder.
const QString defaultRtosDir = QStringLiteral("/opt/Korvel/RTOS");

} // namespace

// The node registry joins with the node model; until then a system offers no node.
QStringList PXSystem::NodeReferenceProvider::names()
{
    return QStringList();
}

QObject *PXSystem::NodeReferenceProvider::lookup(const QString &)
{
    return nullptr;
}

QString PXSystem::NodeReferenceProvider::displayName(QObject *candidate)
{
    return candidate->objectName();
}

PXSystem::PXSystem(QObject *parent)
    : PXObject(parent)
{
    addProperty(QStringLiteral("rtosDir"), new PXDirPathProperty(this, QLatin1String(""), QRegExp(QStringLiteral(".+"))));
    addProperty(QStringLiteral("systemVersion"),
                new PXStringProperty(this, QLatin1String(""), QRegExp(QStringLiteral("^$|.+")), false));
    m_undoStack = new QUndoStack(this);
    m_metamodel = new PXSystemMetamodel(this);
}

PXSystem::~PXSystem()
{
    delete m_metamodel;
}

QSet<QString> *PXSystem::uniqueValues(const QString &attribute)
{
    auto *owner = qobject_cast<PXObject *>(parent());
    return owner ? owner->uniqueValues(attribute) : nullptr;
}

PXProject *PXSystem::project() const
{
    return dynamic_cast<PXProject *>(parent());
}

QString PXSystem::rtosDirValue() const
{
    return value(QStringLiteral("rtosDir"));
}

QString PXSystem::projectDirectory() const
{
    return project() ? project()->projectDirectory() : QString();
}

QString PXSystem::resolvedRtosDir() const
{
    const QString rtosDir = rtosDirValue();
    return QDir::isRelativePath(rtosDir) ? projectDirectory() + QLatin1Char('/') + rtosDir : rtosDir;
}

bool PXSystem::isModified() const
{
    return !m_undoStack->isClean();
}

bool PXSystem::load(const QString &path, const QString &rtosDirOverride)
{
    QDomDocument document;
    const PXDomFile::ParseResult parsed = PXDomFile::parse(path, document);
    if (!parsed.ok) {
        PXLog::critical(QStringLiteral("Parse error at line %1, column %2:\n%3")
                            .arg(parsed.line).arg(parsed.column).arg(parsed.message));
        return false;
    }
    if (!readRoot(document.documentElement(), rtosDirOverride))
        return false;
    if (!isValid())
        return false;
    m_systemFilePath = path;
    if (!rtosDirOverride.isNull())
        return saveSystem(true);
    return true;
}

bool PXSystem::readRoot(const QDomElement &root, const QString &rtosDirOverride)
{
    if (root.tagName() != QLatin1String("system")) {
        PXLog::critical(QStringLiteral("The file is not an system xml file."));
        return false;
    }
    if (!acceptedVersions.contains(root.attribute(QStringLiteral("version"), QStringLiteral("1.3")))) {
        PXLog::critical(QStringLiteral("Project is for a different version of Korvel."));
        return false;
    }
    const QString rtosDir = rtosDirOverride.isNull()
        ? root.attribute(QStringLiteral("rtosDir"), defaultRtosDir) : rtosDirOverride;
    if (!PXMakefileText::isSafe(rtosDir)) {
        PXLog::critical(QStringLiteral("The RTOS folder %1 cannot be used: it holds one of $ # ; ' \" "
                                       "or a line break, which would change the build's commands.").arg(rtosDir));
        return false;
    }
    setValue(QStringLiteral("rtosDir"), rtosDir);
    setValue(QStringLiteral("systemVersion"), root.attribute(QStringLiteral("systemVersion")));
    if (!m_metamodel->load(resolvedRtosDir()))
        return false;
    openHelpCollection();
    for (const QDomElement &child : PXDomFile::childElements(root)) {
        PXLog::critical(QStringLiteral("Unknown tag %1").arg(child.tagName()));
        return false;
    }
    return true;
}

void PXSystem::openHelpCollection()
{
    const QString collection = resolvedRtosDir() + QStringLiteral("/share/doc/RTOS.qhc");
    // Opening a collection that does not exist would create it in the installation.
    if (!QFile::exists(collection))
        return;
    m_helpEngine = new QHelpEngine(collection, this);
    m_helpEngine->setupData();
}

bool PXSystem::save(const QString &path)
{
    QDomDocument document;
    QDomElement root = document.createElement(QStringLiteral("system"));
    const QString systemVersion = value(QStringLiteral("systemVersion"));
    if (!systemVersion.isEmpty())
        root.setAttribute(QStringLiteral("systemVersion"), systemVersion);
    root.setAttribute(QStringLiteral("rtosDir"), rtosDirValue());
    root.setAttribute(QStringLiteral("version"), writtenVersion);
    document.appendChild(root);
    root.appendChild(document.createElement(QStringLiteral("bodies")));
    root.appendChild(document.createElement(QStringLiteral("memoryGroups")));

    QString error;
    if (!PXXmlFile::replace(path, PXXmlFile::serialize(document), &error)) {
        PXPrompt::instance()->critical(QStringLiteral("Korvel"),
                                       QStringLiteral("Could not save %1:\n%2").arg(path, error));
        return false;
    }
    m_undoStack->setClean();
    return writeEnvironment();
}

bool PXSystem::saveSystem(bool force)
{
    if (!force && m_undoStack->isClean())
        return true;
    if (!save(m_systemFilePath))
        return false;
    emptyTrash();
    return true;
}

void PXSystem::emptyTrash() const
{
    QDir trash(projectDirectory() + QStringLiteral("/Source/.trash"));
    for (const QString &file : trash.entryList(QDir::Files | QDir::Hidden))
        trash.remove(file);
}

bool PXSystem::writeEnvironment()
{
    const QString path = projectDirectory() + QStringLiteral("/environment.mk");
    if (QFile::exists(path))
        return true;
    const QString rtosDir = rtosDirValue();
    const QString projectName = project() ? project()->fileName() : QString();
    if (!PXMakefileText::isSafe(rtosDir) || !PXMakefileText::isSafe(projectName)) {
        PXPrompt::instance()->critical(QStringLiteral("Korvel"),
                                       QStringLiteral("environment.mk was not written: the RTOS folder or the project "
                                                      "name holds one of $ # ; ' \" or a line break."));
        return false;
    }
    const QString text = QStringLiteral("RTOS_DIR=%1\nPROJECT_GEN=%1%2\nPROJECT_NAME=%3\n")
                             .arg(rtosDir, PXSettings::generatorPath(), projectName);
    QString error;
    if (!PXXmlFile::replace(path, text.toUtf8(), &error)) {
        PXPrompt::instance()->critical(QStringLiteral("Korvel"),
                                       QStringLiteral("Could not save %1:\n%2").arg(path, error));
        return false;
    }
    return true;
}
