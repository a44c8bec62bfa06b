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
#include <QMenu>
#include <QMessageBox>
#include <QProgressDialog>

DialogPrompt::DialogPrompt() = default;

DialogPrompt::~DialogPrompt() = default;

PXPrompt::Answer DialogPrompt::question(const QString &title, const QString &text)
{
    PXProjectOperations::Operation asking;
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
    PXProjectOperations::Operation asking;
    switch (QMessageBox::warning(nullptr, title, text, QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton)) {
    case QMessageBox::Yes:
        return Yes;
    case QMessageBox::No:
        return No;
    default:
        return Cancel;
    }
}

void DialogPrompt::showInformation(const QString &title, const QString &text)
{
    PXProjectOperations::Operation asking;
    QMessageBox::information(nullptr, title, text, QMessageBox::Ok);
}

void DialogPrompt::showWarning(const QString &title, const QString &text)
{
    PXProjectOperations::Operation asking;
    QMessageBox::warning(nullptr, title, text, QMessageBox::Ok);
}

void DialogPrompt::showCritical(const QString &title, const QString &text)
{
    PXProjectOperations::Operation asking;
    QMessageBox::critical(nullptr, title, text, QMessageBox::Ok);
}

QString DialogPrompt::text(const QString &title, const QString &label)
{
    PXProjectOperations::Operation asking;
    bool accepted = false;
    const QString entered = QInputDialog::getText(nullptr, title, label, QLineEdit::Normal, QString(), &accepted);
    return accepted ? entered : QString();
}

QString DialogPrompt::folder(const QString &title, const QString &start)
{
    PXProjectOperations::Operation asking;
    return QFileDialog::getExistingDirectory(nullptr, title, start, QFileDialog::ShowDirsOnly);
}

QString DialogPrompt::file(const QString &title, const QString &start, const QString &filter)
{
    PXProjectOperations::Operation asking;
    return QFileDialog::getOpenFileName(nullptr, title, start, filter);
}

bool DialogPrompt::editProjectSettings(PXSystem *system)
{
    PXProjectOperations::Operation asking;
    return ProjectSettingsDialog(system, nullptr).exec() == QDialog::Accepted;
}

bool DialogPrompt::newEntity(PXEntity *entity)
{
    PXProjectOperations::Operation asking;
    return NewEntityDialog(entity, nullptr).exec() == QDialog::Accepted;
}

bool DialogPrompt::newNode(PXNode *node)
{
    PXProjectOperations::Operation asking;
    return NewNodeDialog(node, nullptr).exec() == QDialog::Accepted;
}

bool DialogPrompt::newNodeGroup(KDNodeGroup *group)
{
    PXProjectOperations::Operation asking;
    return NewNodeGroupDialog(group, nullptr).exec() == QDialog::Accepted;
}

bool DialogPrompt::newLink(PXLink *link)
{
    PXProjectOperations::Operation asking;
    return NewLinkDialog(link, nullptr).exec() == QDialog::Accepted;
}

void DialogPrompt::configureNode(PXNode *node)
{
    PXProjectOperations::Operation asking;
    NodeConfigurationDialog(node, nullptr).exec();
}

std::optional<PXNewEntryPoint> DialogPrompt::newEntryPoint(PXSystem *system, QWidget *parent,
                                                           const PXEntryPointMetaAttribute *attribute)
{
    PXProjectOperations::Operation asking;
    NewEntryPointWizard wizard(system, parent, attribute);
    if (wizard.exec() != QDialog::Accepted)
        return std::nullopt;
    const PXMetaTemplate *chosen = wizard.selectedTemplate();
    return PXNewEntryPoint{wizard.entryPointName(), wizard.filePath(), wizard.fileText(),
                           chosen ? chosen->language : QString()};
}

QString DialogPrompt::newMemoryGroup(PXSystem *system, QWidget *parent)
{
    PXProjectOperations::Operation asking;
    NewGroupWizard wizard(system, parent);
    return wizard.exec() == QDialog::Accepted ? wizard.groupName() : QString();
}

std::optional<PXNewProject> DialogPrompt::newProject()
{
    PXProjectOperations::Operation asking;
    NewProjectWizard wizard;
    if (wizard.exec() != QDialog::Accepted)
        return std::nullopt;
    return PXNewProject{wizard.projectPath(), wizard.rtosDir()};
}

QString DialogPrompt::saveProjectAs(const QString &projectFolder)
{
    PXProjectOperations::Operation asking;
    SaveProjectAsWizard wizard(projectFolder);
    return wizard.exec() == QDialog::Accepted ? wizard.projectPath() : QString();
}

bool DialogPrompt::confirmBuild(bool *dontAskAgain)
{
    PXProjectOperations::Operation asking;
    BuildMessageBox box(nullptr);
    const bool goOn = box.exec() == QDialog::Accepted;
    *dontAskAgain = box.dontAskAgain();
    return goOn;
}

QAction *DialogPrompt::menu(QMenu *menu, const QPoint &globalPosition)
{
    PXProjectOperations::Operation asking;
    return menu->exec(globalPosition);
}

std::optional<QFont> DialogPrompt::font(const QFont &initial, QWidget *parent)
{
    PXProjectOperations::Operation asking;
    bool confirmed = false;
    const QFont chosen = QFontDialog::getFont(&confirmed, initial, parent);
    return confirmed ? std::optional<QFont>(chosen) : std::nullopt;
}

std::optional<PXNewFile> DialogPrompt::newFile(PXProject *project, QWidget *parent)
{
    PXProjectOperations::Operation asking;
    NewFileWizard wizard(project, parent);
    if (wizard.exec() != QDialog::Accepted)
        return std::nullopt;
    return PXNewFile{wizard.filePath(), wizard.text()};
}

void DialogPrompt::options(QWidget *parent)
{
    PXProjectOperations::Operation asking;
    OptionsDialog(parent).exec();
}

void DialogPrompt::about(QWidget *parent)
{
    PXProjectOperations::Operation asking;
    AboutDialog(parent).exec();
}

void DialogPrompt::cancelOpen()
{
    while (QWidget *popup = QApplication::activePopupWidget()) {
        popup->close();
        if (QApplication::activePopupWidget() == popup)
            break;
    }
    while (auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget())) {
        dialog->reject();
        if (QApplication::activeModalWidget() == dialog)
            break;
    }
}

void DialogPrompt::beginProgress(const QString &label, int maximum)
{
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
