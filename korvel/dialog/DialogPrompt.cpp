/*
 * Carries out the program's prompts as modal boxes, dialogs, wizards and menus. Each asking method
 * first creates an AskingOperation, then runs the dialog's own event loop and turns the outcome
 * into a plain value, with an empty string, nullopt or false for a cancelled one. Because the
 * guard is declared first, it is destroyed last, after the dialog has gone. The progress dialog
 * works differently: it lives in m_progress from beginProgress() to endProgress() and has no event
 * loop of its own.
 */
#include "dialog/DialogPrompt.h"

#include "dialog/AboutDialog.h"
#include "dialog/BuildMessageBox.h"
#include "dialog/NewEntryPointWizard.h"
#include "dialog/NewFileWizard.h"
#include "dialog/NewGroupWizard.h"
#include "dialog/ProjectWizards.h"
#include "dialog/NewObjectDialogs.h"
#include "dialog/NodeConfigurationDialog.h"
#include "dialog/OptionsDialog.h"
#include "dialog/ProjectSettingsDialog.h"
#include "project/PXMetaTemplate.h"
#include "project/PXProjectOperations.h"

#include <QApplication>
#include <QDialog>
#include <QFileDialog>
#include <QFontDialog>
#include <QInputDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProgressDialog>
#include <QTimer>

#include <algorithm>

namespace {

// What each box, dialog, wizard and menu is while it is open: a project
// operation, which also takes the keyboard on the first turn of its event loop
// and, once closed, gives it back to the window that had it unless another
// window has it by then. The boxes have no parent window, so no window system
// gives the keyboard back for them: without this the main window would stay
// without it, and a close request aimed at the active window (Alt+F4) would
// reach nothing.
class AskingOperation
{
public:
    // Remembers the window before the dialog opens, as afterwards the dialog itself would be the
    // active one. The timer fires in the dialog's event loop, when it is already the active modal
    // widget; a menu is a popup and not modal, so it is not activated here.
    AskingOperation()
        : m_hadKeyboard(windowWithKeyboard())
    {
        QTimer::singleShot(0, qApp, [] {
            if (QWidget *shown = QApplication::activeModalWidget(); shown && !shown->isActiveWindow())
                shown->activateWindow();
        });
    }
    // The closed one may still count as active until the window system has
    // taken its keyboard away: the window is given it back after that turn.
    ~AskingOperation()
    {
        if (!m_hadKeyboard)
            return;
        // The remembered window is also the timer's context object: if it is destroyed before the
        // timer fires, the lambda does not run, so it can use the pointer without a test.
        QTimer::singleShot(0, m_hadKeyboard, [window = m_hadKeyboard] {
            const QWidget *active = QApplication::activeWindow();
            // An active window that is no longer visible is the dialog just closed and counts as
            // none. A visible one has taken the keyboard meanwhile and keeps it.
            if (window->isVisible() && (!active || !active->isVisible()))
                window->activateWindow();
        });
    }
    AskingOperation(const AskingOperation &) = delete;
    AskingOperation &operator=(const AskingOperation &) = delete;

private:
    // The active window, or, where none has the keyboard (one box closed right
    // before this one opened), the program's main window.
    static QWidget *windowWithKeyboard()
    {
        if (QWidget *active = QApplication::activeWindow())
            return active;
        const QWidgetList windows = QApplication::topLevelWidgets();
        const auto main = std::find_if(windows.cbegin(), windows.cend(), [](const QWidget *window) {
            return window->isVisible() && qobject_cast<const QMainWindow *>(window);
        });
        // Without a visible main window, as when the program is still starting, the result is null
        // and the destructor gives nothing back.
        return main != windows.cend() ? *main : nullptr;
    }

    // Ends the operation when the guard is destroyed, after the destructor's body has posted the
    // return of the keyboard.
    PXProjectOperations::Operation m_operation;
    QPointer<QWidget> m_hadKeyboard;
};

} // namespace

DialogPrompt::DialogPrompt() = default;

// Defined here, where QProgressDialog is a complete type; the header only declares it, and the
// unique_ptr needs the full type to delete it.
DialogPrompt::~DialogPrompt() = default;

PXPrompt::Answer DialogPrompt::question(const QString &title, const QString &text)
{
    const AskingOperation asking;
    // NoButton as the default leaves the choice of the default button to Qt.
    switch (QMessageBox::warning(nullptr, title, text, QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                 QMessageBox::NoButton)) {
    case QMessageBox::Yes:
        return Yes;
    case QMessageBox::No:
        return No;
    default:
        return Cancel;
    }
}

PXPrompt::Answer DialogPrompt::askYesNo(const QString &title, const QString &text)
{
    const AskingOperation asking;
    switch (QMessageBox::warning(nullptr, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton)) {
    case QMessageBox::Yes:
        return Yes;
    case QMessageBox::No:
        return No;
    // Although the box has only two buttons, any other result becomes Cancel, so callers have to
    // expect three answers.
    default:
        return Cancel;
    }
}

void DialogPrompt::showInformation(const QString &title, const QString &text)
{
    const AskingOperation asking;
    QMessageBox::information(nullptr, title, text, QMessageBox::Ok);
}

void DialogPrompt::showWarning(const QString &title, const QString &text)
{
    const AskingOperation asking;
    QMessageBox::warning(nullptr, title, text, QMessageBox::Ok);
}

void DialogPrompt::showCritical(const QString &title, const QString &text)
{
    const AskingOperation asking;
    QMessageBox::critical(nullptr, title, text, QMessageBox::Ok);
}

QString DialogPrompt::text(const QString &title, const QString &label)
{
    const AskingOperation asking;
    bool accepted = false;
    const QString entered = QInputDialog::getText(nullptr, title, label, QLineEdit::Normal, QString(), &accepted);
    // A cancelled box and an accepted empty entry both come back as an empty string, so callers
    // cannot tell them apart by isEmpty().
    return accepted ? entered : QString();
}

QString DialogPrompt::folder(const QString &title, const QString &start)
{
    const AskingOperation asking;
    return QFileDialog::getExistingDirectory(nullptr, title, start, QFileDialog::ShowDirsOnly);
}

QString DialogPrompt::file(const QString &title, const QString &start, const QString &filter)
{
    const AskingOperation asking;
    return QFileDialog::getOpenFileName(nullptr, title, start, filter);
}

bool DialogPrompt::editProjectSettings(PXSystem *system)
{
    const AskingOperation asking;
    // The temporary dialog lives until the end of this expression, so it is destroyed before the
    // guard ends the operation.
    return ProjectSettingsDialog(system, nullptr).exec() == QDialog::Accepted;
}

bool DialogPrompt::newEntity(PXEntity *entity)
{
    const AskingOperation asking;
    return NewEntityDialog(entity, nullptr).exec() == QDialog::Accepted;
}

bool DialogPrompt::newNode(PXNode *node)
{
    const AskingOperation asking;
    return NewNodeDialog(node, nullptr).exec() == QDialog::Accepted;
}

bool DialogPrompt::newNodeGroup(KDNodeGroup *group)
{
    const AskingOperation asking;
    return NewNodeGroupDialog(group, nullptr).exec() == QDialog::Accepted;
}

bool DialogPrompt::newLink(PXLink *link)
{
    const AskingOperation asking;
    return NewLinkDialog(link, nullptr).exec() == QDialog::Accepted;
}

void DialogPrompt::configureNode(PXNode *node)
{
    const AskingOperation asking;
    NodeConfigurationDialog(node, nullptr).exec();
}

std::optional<PXNewEntryPoint> DialogPrompt::newEntryPoint(PXSystem *system, QWidget *parent,
                                                           const PXEntryPointMetaAttribute *attribute)
{
    const AskingOperation asking;
    NewEntryPointWizard wizard(system, parent, attribute);
    if (wizard.exec() != QDialog::Accepted)
        return std::nullopt;
    // May be null, in which case the language stays empty. The values are taken out while the
    // wizard still exists.
    const PXMetaTemplate *chosen = wizard.selectedTemplate();
    return PXNewEntryPoint{wizard.entryPointName(), wizard.filePath(), wizard.fileText(),
                           chosen ? chosen->language : QString()};
}

QString DialogPrompt::newMemoryGroup(PXSystem *system, QWidget *parent)
{
    const AskingOperation asking;
    NewGroupWizard wizard(system, parent);
    return wizard.exec() == QDialog::Accepted ? wizard.groupName() : QString();
}

std::optional<PXNewProject> DialogPrompt::newProject()
{
    const AskingOperation asking;
    NewProjectWizard wizard;
    if (wizard.exec() != QDialog::Accepted)
        return std::nullopt;
    return PXNewProject{wizard.projectPath(), wizard.rtosDir()};
}

QString DialogPrompt::saveProjectAs(const QString &projectFolder)
{
    const AskingOperation asking;
    SaveProjectAsWizard wizard(projectFolder);
    return wizard.exec() == QDialog::Accepted ? wizard.projectPath() : QString();
}

bool DialogPrompt::confirmBuild(bool *dontAskAgain)
{
    const AskingOperation asking;
    // A named box and not a temporary, because the check box is read after exec() has returned.
    // The caller's flag is written for No as well as Yes, so the pointer must not be null.
    BuildMessageBox box(nullptr);
    const bool goOn = box.exec() == QDialog::Accepted;
    *dontAskAgain = box.dontAskAgain();
    return goOn;
}

QAction *DialogPrompt::menu(QMenu *menu, const QPoint &globalPosition)
{
    const AskingOperation asking;
    // Null when the menu is closed without a choice.
    return menu->exec(globalPosition);
}

std::optional<QFont> DialogPrompt::font(const QFont &initial, QWidget *parent)
{
    const AskingOperation asking;
    bool confirmed = false;
    const QFont chosen = QFontDialog::getFont(&confirmed, initial, parent);
    // The flag decides and not the font, because getFont() returns the initial font when the user
    // cancels.
    return confirmed ? std::optional<QFont>(chosen) : std::nullopt;
}

std::optional<PXNewFile> DialogPrompt::newFile(PXProject *project, QWidget *parent)
{
    const AskingOperation asking;
    NewFileWizard wizard(project, parent);
    if (wizard.exec() != QDialog::Accepted)
        return std::nullopt;
    return PXNewFile{wizard.filePath(), wizard.text()};
}

void DialogPrompt::options(QWidget *parent)
{
    const AskingOperation asking;
    OptionsDialog(parent).exec();
}

void DialogPrompt::about(QWidget *parent)
{
    const AskingOperation asking;
    AboutDialog(parent).exec();
}

void DialogPrompt::cancelOpen()
{
    // Menus go first, since an open popup lies above the dialogs. A popup that is still active
    // after close() has refused it, and the loop stops there instead of spinning forever.
    while (QWidget *popup = QApplication::activePopupWidget()) {
        popup->close();
        if (QApplication::activePopupWidget() == popup)
            break;
    }
    // A rejected dialog is hidden and stops being the active modal widget at once, even though its
    // exec() has not returned yet, so the loop can move on to the one beneath. It stops at a
    // dialog that stays open or at a modal widget that is no QDialog.
    while (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
        dialog->reject();
        if (QApplication::activeModalWidget() == dialog)
            break;
    }
}

void DialogPrompt::beginProgress(const QString &label, int maximum)
{
    // Replaces and deletes an earlier progress dialog. The null button text leaves out the Cancel
    // button, so the user cannot interrupt the work.
    m_progress = std::make_unique<QProgressDialog>(label, QString(), 0, maximum, nullptr, Qt::CustomizeWindowHint);
    m_progress->setWindowModality(Qt::ApplicationModal);
    // Shown only when the work lasts: a dialog that flashes up and away costs the
    // start-up more than it tells.
    m_progress->setMinimumDuration(progressDelay);
    m_progress->setValue(0);
}

void DialogPrompt::advanceProgress()
{
    if (m_progress)
        m_progress->setValue(m_progress->value() + 1);
}

void DialogPrompt::endProgress()
{
    m_progress.reset();
}
