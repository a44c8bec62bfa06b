#pragma once

#include "project/PXPrompt.h"

#include <memory>

class QProgressDialog;

// The designer's prompt: modal message boxes, input and file dialogs without a
// parent window, the wizards of the property editors (new entry point, new memory
// group, new file), the Options and About dialogs, the property-list dialogs (project settings, new entity, node, node
// group and net link), the node configuration dialog and a progress dialog. The program installs one with PXPrompt::install
// when it starts. Each box, dialog, wizard and menu is a project operation while
// it is open (PXProjectOperations): the project work that its event loop would
// run meanwhile (a posted reload, an open, a changed file) waits until it has closed.
// Each takes the keyboard as it opens and gives it back, once closed, to the
// window that had it.
class DialogPrompt : public PXPrompt
{
public:
    DialogPrompt();
    ~DialogPrompt() override;

    Answer question(const QString &title, const QString &text) override;
    Answer askYesNo(const QString &title, const QString &text) override;
    QString text(const QString &title, const QString &label) override;
    QString folder(const QString &title, const QString &start) override;
    QString file(const QString &title, const QString &start, const QString &filter) override;
    std::optional<QFont> font(const QFont &initial, QWidget *parent) override;
    bool editProjectSettings(PXSystem *system) override;
    bool newEntity(PXEntity *entity) override;
    std::optional<PXNewEntryPoint> newEntryPoint(PXSystem *system, QWidget *parent,
                                                 const PXEntryPointMetaAttribute *attribute) override;
    QString newMemoryGroup(PXSystem *system, QWidget *parent) override;
    std::optional<PXNewFile> newFile(PXProject *project, QWidget *parent) override;
    void options(QWidget *parent) override;
    void about(QWidget *parent) override;
    bool newNode(PXNode *node) override;
    bool newNodeGroup(KDNodeGroup *group) override;
    bool newLink(PXLink *link) override;
    void configureNode(PXNode *node) override;
    std::optional<PXNewProject> newProject() override;
    QString saveProjectAs(const QString &projectFolder) override;
    // The build question box, without a parent window.
    bool confirmBuild(bool *dontAskAgain) override;
    QAction *menu(QMenu *menu, const QPoint &globalPosition) override;
    // An application-modal dialog without a parent and without title-bar buttons,
    // shown once the work has lasted progressDelay milliseconds.
    static constexpr int progressDelay = 400;
    void beginProgress(const QString &label, int maximum) override;
    void advanceProgress() override;
    void endProgress() override;
    // Closes the open menus and rejects the open modal dialogs, the innermost first.
    void cancelOpen() override;

protected:
    void showInformation(const QString &title, const QString &text) override;
    void showWarning(const QString &title, const QString &text) override;
    void showCritical(const QString &title, const QString &text) override;

private:
    std::unique_ptr<QProgressDialog> m_progress;
};
