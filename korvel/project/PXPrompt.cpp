#include "project/PXPrompt.h"

#include "project/PXLog.h"

namespace {
PXPrompt *installed = nullptr;

QString logLine(const QString &title, const QString &text)
{
    return QStringLiteral("%1: %2").arg(title, text);
}
} // namespace

PXPrompt *PXPrompt::instance()
{
    static PXLogPrompt log;
    return installed ? installed : &log;
}

void PXPrompt::install(PXPrompt *prompt)
{
    installed = prompt;
}

PXPrompt::Answer PXLogPrompt::question(const QString &title, const QString &text)
{
    PXLog::warning(logLine(title, text));
    return Cancel;
}

void PXLogPrompt::information(const QString &title, const QString &text)
{
    PXLog::warning(logLine(title, text));
}

void PXLogPrompt::warning(const QString &title, const QString &text)
{
    PXLog::warning(logLine(title, text));
}

void PXLogPrompt::critical(const QString &title, const QString &text)
{
    PXLog::critical(logLine(title, text));
}

QString PXLogPrompt::text(const QString &, const QString &)
{
    return QString();
}

QString PXLogPrompt::folder(const QString &, const QString &)
{
    return QString();
}

QString PXLogPrompt::file(const QString &, const QString &, const QString &)
{
    return QString();
}

bool PXLogPrompt::editProjectSettings(PXSystem *)
{
    return false;
}

bool PXLogPrompt::newEntity(PXEntity *)
{
    return false;
}

std::optional<PXNewEntryPoint> PXLogPrompt::newEntryPoint(PXSystem *, QWidget *, const PXEntryPointMetaAttribute *)
{
    return std::nullopt;
}

QString PXLogPrompt::newMemoryGroup(PXSystem *, QWidget *)
{
    return QString();
}

std::optional<QFont> PXLogPrompt::font(const QFont &, QWidget *)
{
    return std::nullopt;
}

std::optional<PXNewFile> PXLogPrompt::newFile(PXProject *, QWidget *)
{
    return std::nullopt;
}

void PXLogPrompt::options(QWidget *) {}

void PXLogPrompt::about(QWidget *) {}

bool PXLogPrompt::newNode(PXNode *)
{
    return false;
}

bool PXLogPrompt::newNodeGroup(KDNodeGroup *)
{
    return false;
}

bool PXLogPrompt::newLink(PXLink *)
{
    return false;
}

void PXLogPrompt::configureNode(PXNode *)
{
}

std::optional<PXNewProject> PXLogPrompt::newProject()
{
    return std::nullopt;
}

QString PXLogPrompt::saveProjectAs(const QString &)
{
    return QString();
}

bool PXLogPrompt::confirmBuild(bool *dontAskAgain)
{
    *dontAskAgain = false;
    return false;
}

QAction *PXLogPrompt::menu(QMenu *, const QPoint &)
{
    return nullptr;
}

void PXLogPrompt::beginProgress(const QString &, int)
{
}

void PXLogPrompt::advanceProgress()
{
}

void PXLogPrompt::endProgress()
{
}
