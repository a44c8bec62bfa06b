#pragma once

#include <QFont>
#include <QString>

#include <optional>

class KDNodeGroup;
class PXEntryPointMetaAttribute;
class PXLink;
class PXNode;
class PXSystem;
class QAction;
class QMenu;
class QPoint;
class QWidget;

// What the new-entry-point wizard collected: the entry point's name, the path of
// its file, the text generated for that file and the language of the chosen
// template (empty when no template was chosen).
struct PXNewEntryPoint
{
    QString name;
    QString filePath;
    QString fileText;
    QString templateLanguage;
};

// Where the New Project wizard puts a new project: its project file, and the RTOS
// folder as the user typed it.
struct PXNewProject
{
    QString projectPath;
    QString rtosDir;
};

// What the new-file wizard collected: where the file goes and the text that its
// page starts with.
struct PXNewFile
{
    QString filePath;
    QString text;
};

class PXEntity;
class PXProject;

// The one way the model asks or tells the user something: message boxes, text,
// folder and file choices, the dialogs and wizards the model runs, and progress.
// Each program installs its prompt once when it starts (the designer's shows
// dialogs); tests install a recorder. Until one is installed, PXLogPrompt answers.
class PXPrompt
{
public:
    enum Answer { Yes, No, Cancel };

    virtual ~PXPrompt() = default;

    // The installed prompt, or the log prompt while none is.
    static PXPrompt *instance();
    // Installs a prompt (not owned); null goes back to the log prompt.
    static void install(PXPrompt *prompt);

    // Holds back the messages told while it lives (holds nest): information,
    // warnings and critical messages wait until the last hold has ended and are
    // told, in order, on the next turn of the event loop. A property edit holds
    // them while it is committed and settled: a message box run there would let
    // the item view destroy the editor whose commit is still under way.
    // Questions and choices cannot wait for their answers: nothing may ask
    // while a hold lives.
    class MessageHold
    {
    public:
        MessageHold();
        ~MessageHold();
        MessageHold(const MessageHold &) = delete;
        MessageHold &operator=(const MessageHold &) = delete;
    };

    // Message boxes without a parent window, OK only where nothing is asked.
    // A question offers Yes, No and Cancel; askYesNo only Yes and No (and
    // gives Cancel when the box is closed otherwise).
    virtual Answer question(const QString &title, const QString &text) = 0;
    virtual Answer askYesNo(const QString &title, const QString &text) { return question(title, text); }
    // Told at once, or after the hold (above) while one lives.
    void information(const QString &title, const QString &text);
    void warning(const QString &title, const QString &text);
    void critical(const QString &title, const QString &text);

    // A text, a folder or a file the user chooses; a null text when cancelled.
    virtual QString text(const QString &title, const QString &label) = 0;
    virtual QString folder(const QString &title, const QString &start) = 0;
    virtual QString file(const QString &title, const QString &start, const QString &filter) = 0;
    // A font the user chooses, starting from initial; nothing when cancelled.
    virtual std::optional<QFont> font(const QFont &initial, QWidget *parent) = 0;

    // Lets the user correct the settings of a system that failed to load; true
    // when the corrections were accepted.
    virtual bool editProjectSettings(PXSystem *system) = 0;
    // The creation dialog of the application diagram, in which the user fills in
    // a new entity's properties: true when accepted.
    virtual bool newEntity(PXEntity *entity) = 0;
    // The two wizards of the property editors, run modally over parent: nothing,
    // respectively an empty name, when cancelled.
    virtual std::optional<PXNewEntryPoint> newEntryPoint(PXSystem *system, QWidget *parent,
                                                         const PXEntryPointMetaAttribute *attribute) = 0;
    virtual QString newMemoryGroup(PXSystem *system, QWidget *parent) = 0;
    // The new-file wizard over the open project: nothing when cancelled.
    virtual std::optional<PXNewFile> newFile(PXProject *project, QWidget *parent) = 0;
    // The program's Options and About dialogs, run modally over parent.
    virtual void options(QWidget *parent) = 0;
    virtual void about(QWidget *parent) = 0;
    // The creation dialogs of the topology diagram, in which the user fills in
    // the new object's properties: true when accepted.
    virtual bool newNode(PXNode *node) = 0;
    virtual bool newNodeGroup(KDNodeGroup *group) = 0;
    virtual bool newLink(PXLink *link) = 0;
    // Lets the user edit a node's properties, link ports and devices; the dialog
    // keeps or takes back its edits itself.
    virtual void configureNode(PXNode *node) = 0;
    // The two project wizards: where a new project goes (nothing when cancelled),
    // and the project file of a copy of the project in projectFolder (a null text
    // when cancelled).
    virtual std::optional<PXNewProject> newProject() = 0;
    virtual QString saveProjectAs(const QString &projectFolder) = 0;
    // Asks whether a build may save every modified file first: true to go on.
    // dontAskAgain tells whether the user asked not to be asked again.
    virtual bool confirmBuild(bool *dontAskAgain) = 0;
    // A pop-up menu run modally at a place on the screen: the entry chosen, which
    // has been triggered, or null when none was.
    virtual QAction *menu(QMenu *menu, const QPoint &globalPosition) = 0;

    // A progress report that cannot be cancelled: begin shows the label and the
    // range 0 to maximum at 0, advance moves one step, end closes it.
    virtual void beginProgress(const QString &label, int maximum) = 0;
    virtual void advanceProgress() = 0;
    virtual void endProgress() = 0;

    // Cancels every box, dialog, wizard and menu that is open, as its Cancel or
    // Escape would, so that the operations waiting for their answers end (the
    // window closes meanwhile). Nothing is open in a prompt without windows.
    virtual void cancelOpen() {}

protected:
    // The message boxes themselves, as information, warning and critical tell them.
    virtual void showInformation(const QString &title, const QString &text) = 0;
    virtual void showWarning(const QString &title, const QString &text) = 0;
    virtual void showCritical(const QString &title, const QString &text) = 0;

private:
    using Message = void (PXPrompt::*)(const QString &title, const QString &text);
    // Shows the message with show now, or holds it back to show it once the holds have ended.
    void tellOrHold(Message show, const QString &title, const QString &text);
};

// The prompt of a program without windows: what it is told goes to the log,
// every question is cancelled, every choice, dialog, wizard and menu comes back
// empty, and progress is not shown.
class PXLogPrompt : public PXPrompt
{
public:
    Answer question(const QString &title, const QString &text) override;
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
    bool confirmBuild(bool *dontAskAgain) override;
    QAction *menu(QMenu *menu, const QPoint &globalPosition) override;
    void beginProgress(const QString &label, int maximum) override;
    void advanceProgress() override;
    void endProgress() override;

protected:
    void showInformation(const QString &title, const QString &text) override;
    void showWarning(const QString &title, const QString &text) override;
    void showCritical(const QString &title, const QString &text) override;
};
