#pragma once

#include <QString>

#include <memory>
#include <optional>

class PXEntryPointMetaAttribute;
class PXSystem;
class QProgressDialog;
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

// The one way the model asks or tells the user something. The program uses the
// message boxes of PXMessageBoxPrompt; tests install a recorder.
class PXPrompt
{
public:
    enum Answer { Yes, No, Cancel };

    virtual ~PXPrompt() = default;

    virtual Answer question(const QString &title, const QString &text) = 0;
    virtual void warning(const QString &title, const QString &text) = 0;
    virtual void critical(const QString &title, const QString &text) = 0;
    // Lets the user correct the settings of a system that failed to load; true
    // when the corrections were accepted.
    virtual bool editProjectSettings(PXSystem *system) = 0;

    // The installed prompt; message boxes until another one is installed.
    static PXPrompt *instance();
    // Installs a prompt (not owned); null goes back to the message boxes.
    static void install(PXPrompt *prompt);

    // A progress report that cannot be cancelled: begin shows the label and the
    // range 0 to maximum at 0, advance moves one step, end closes it. Shows
    // nothing by default.
    virtual void beginProgress(const QString &, int) {}
    virtual void advanceProgress() {}
    virtual void endProgress() {}

    // The two wizards of the property editors, run modally over parent; a prompt
    // without them answers as if they were cancelled (nothing, an empty name).
    virtual std::optional<PXNewEntryPoint> newEntryPoint(PXSystem *system, QWidget *parent,
                                                         const PXEntryPointMetaAttribute *attribute);
    virtual QString newMemoryGroup(PXSystem *system, QWidget *parent);
};

// Modal message boxes without a parent window, OK only where nothing is asked.
class PXMessageBoxPrompt : public PXPrompt
{
public:
    Answer question(const QString &title, const QString &text) override;
    void warning(const QString &title, const QString &text) override;
    void critical(const QString &title, const QString &text) override;
    // Without the workbench's settings dialog nothing can be corrected here.
    bool editProjectSettings(PXSystem *system) override;

    PXMessageBoxPrompt();
    ~PXMessageBoxPrompt() override;
    // A modal dialog without a parent and without title-bar buttons.
    void beginProgress(const QString &label, int maximum) override;
    void advanceProgress() override;
    void endProgress() override;

private:
    std::unique_ptr<QProgressDialog> m_progress;
};
