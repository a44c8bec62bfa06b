/*
 * Routes what the model tells the user to the installed prompt, or to a log prompt while none is
 * installed. A message is shown at once unless a hold is alive; then it joins a queue shared by
 * the whole program, and the end of the last hold schedules a zero timer that empties the queue in
 * order. The log prompt at the end writes messages to the log and answers as if the user had
 * cancelled, so callers need no special case for running without windows.
 */
#include "project/PXPrompt.h"

#include "project/PXLog.h"

#include <QCoreApplication>
#include <QList>
#include <QTimer>

namespace {
PXPrompt *installed = nullptr;

// A message held back, and the box that shows it once the holds have ended.
struct HeldMessage
{
    // The type is spelled out because PXPrompt::Message is private. The pointer names a virtual
    // function, so the call still reaches the override of the prompt installed when the message is
    // told.
    void (PXPrompt::*show)(const QString &, const QString &);
    QString title;
    QString text;
};

int holds = 0;
QList<HeldMessage> held;
bool tellingScheduled = false;
bool telling = false;

void tellHeld()
{
    tellingScheduled = false;
    // Telling one runs the event loop of its box, in which more may be held and
    // scheduled: the telling under way takes them in turn.
    if (telling)
        return;
    telling = true;
    // The holds are checked again for each message, since the box just shown may have run code
    // that began a hold. If that hold is still alive, the rest stays queued and its destructor
    // schedules the next telling.
    while (!held.isEmpty() && holds == 0) {
        const HeldMessage message = held.takeFirst();
        (PXPrompt::instance()->*message.show)(message.title, message.text);
    }
    telling = false;
}

void scheduleTelling()
{
    if (tellingScheduled || held.isEmpty())
        return;
    QCoreApplication *application = QCoreApplication::instance();
    // Without an application object there is no event loop to deliver the timer, so the messages
    // are told right here, inside the destructor of the last hold.
    if (!application) {
        tellHeld();
        return;
    }
    tellingScheduled = true;
    QTimer::singleShot(0, application, tellHeld);
}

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

PXPrompt::MessageHold::MessageHold()
{
    ++holds;
}

PXPrompt::MessageHold::~MessageHold()
{
    if (--holds == 0)
        scheduleTelling();
}

void PXPrompt::information(const QString &title, const QString &text)
{
    tellOrHold(&PXPrompt::showInformation, title, text);
}

void PXPrompt::warning(const QString &title, const QString &text)
{
    tellOrHold(&PXPrompt::showWarning, title, text);
}

void PXPrompt::critical(const QString &title, const QString &text)
{
    tellOrHold(&PXPrompt::showCritical, title, text);
}

void PXPrompt::tellOrHold(Message show, const QString &title, const QString &text)
{
    if (holds > 0)
        held.append({show, title, text});
    else
        (this->*show)(title, text);
}

PXPrompt::Answer PXLogPrompt::question(const QString &title, const QString &text)
{
    PXLog::warning(logLine(title, text));
    // The inherited askYesNo() calls question(), so it gives Cancel here too; callers must handle
    // that answer besides Yes and No.
    return Cancel;
}

void PXLogPrompt::showInformation(const QString &title, const QString &text)
{
    PXLog::warning(logLine(title, text));
}

void PXLogPrompt::showWarning(const QString &title, const QString &text)
{
    PXLog::warning(logLine(title, text));
}

void PXLogPrompt::showCritical(const QString &title, const QString &text)
{
    PXLog::critical(logLine(title, text));
}

QString PXLogPrompt::text(const QString &, const QString &)
{
    // A null string means cancelled, which a caller can tell apart from an empty text that was
    // accepted.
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

// Writes the flag even though it refuses the build, so the caller reads a defined value; the
// pointer must not be null.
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
