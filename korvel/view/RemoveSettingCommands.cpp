#include "view/RemoveSettingCommands.h"

using BuildSetting = KDAbstractNode::BuildSetting;

QString removeSettingText(BuildSetting kind)
{
    switch (kind) {
    case BuildSetting::Files:
        return QStringLiteral("Remove file");
    case BuildSetting::Libs:
        return QStringLiteral("Remove lib");
    case BuildSetting::QelLibs:
        return QStringLiteral("Remove QEL lib");
    case BuildSetting::IncludePaths:
        return QStringLiteral("Remove Include Path");
    case BuildSetting::LibraryPaths:
        return QStringLiteral("Remove Library Path");
    case BuildSetting::CFlags:
        return QStringLiteral("Remove CFLAG");
    case BuildSetting::LdFlags:
        break;
    }
    return QString();
}

QUndoCommand *createRemoveSetting(BuildSetting kind, KDAbstractNode *owner, const QString &value)
{
    switch (kind) {
    case BuildSetting::Files:
        return new RemoveFile(owner, value);
    case BuildSetting::Libs:
        return new RemoveLib(owner, value);
    case BuildSetting::QelLibs:
        return new RemoveQelLib(owner, value);
    case BuildSetting::IncludePaths:
        return new RemoveIncludePath(owner, value);
    case BuildSetting::LibraryPaths:
        return new RemoveLibraryPath(owner, value);
    case BuildSetting::CFlags:
        return new RemoveCFlag(owner, value);
    case BuildSetting::LdFlags:
        break;
    }
    return nullptr;
}
