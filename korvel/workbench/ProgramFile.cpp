#include "workbench/ProgramFile.h"

#include <QFile>
#include <QFileInfo>
#include <QStringList>

namespace {

// Desktop entries, shell and other scripts, Windows programs and installers,
// Java archives and AppImages: what desktops and their helpers (Wine among
// them) run rather than show.
const QStringList &programSuffixes()
{
    static const QStringList suffixes{
        QStringLiteral("desktop"), QStringLiteral("sh"),  QStringLiteral("bash"), QStringLiteral("zsh"),
        QStringLiteral("csh"),     QStringLiteral("ksh"), QStringLiteral("py"),   QStringLiteral("pyw"),
        QStringLiteral("pl"),      QStringLiteral("rb"),  QStringLiteral("php"),  QStringLiteral("exe"),
        QStringLiteral("bat"),     QStringLiteral("cmd"), QStringLiteral("com"),  QStringLiteral("msi"),
        QStringLiteral("ps1"),     QStringLiteral("vbs"), QStringLiteral("jar"),  QStringLiteral("appimage"),
        QStringLiteral("run"),
    };
    return suffixes;
}

bool beginsLikeAProgram(const QByteArray &head)
{
    return head.startsWith("#!") || head.startsWith("\x7f" "ELF") || head.startsWith("MZ");
}

} // namespace

bool mayStartAProgram(const QString &path)
{
    const QFileInfo info(path);
    if (info.isExecutable() || programSuffixes().contains(info.suffix(), Qt::CaseInsensitive))
        return true;
    QFile file(path);
    return !file.open(QIODevice::ReadOnly) || beginsLikeAProgram(file.read(4));
}
