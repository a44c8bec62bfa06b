#pragma once

#include "PXMetaAttribute.h"
#include "PXPrompt.h"
#include "PXSystem.h"

#include <QStringList>

// Records what the model tells the user and gives scripted answers.
class PromptRecorder : public PXPrompt
{
public:
    QStringList calls;
    Answer answer = Cancel;
    // The RTOS folder entered in the settings dialog; null cancels the dialog.
    QStringList settingsAnswers;
    // The progress reports, as "begin|label|maximum", "advance" and "end".
    QStringList progress;

    PromptRecorder() { PXPrompt::install(this); }
    ~PromptRecorder() override
    {
        if (PXPrompt::instance() == this)
            PXPrompt::install(nullptr);
    }

    Answer question(const QString &title, const QString &text) override
    {
        calls << QStringLiteral("question|%1|%2").arg(title, text);
        return answer;
    }
    void warning(const QString &title, const QString &text) override
    {
        calls << QStringLiteral("warning|%1|%2").arg(title, text);
    }
    void critical(const QString &title, const QString &text) override
    {
        calls << QStringLiteral("critical|%1|%2").arg(title, text);
    }
    bool editProjectSettings(PXSystem *system) override
    {
        calls << QStringLiteral("settings");
        if (settingsAnswers.isEmpty() || settingsAnswers.first().isNull())
            return false;
        system->setValue(QStringLiteral("rtosDir"), settingsAnswers.takeFirst());
        return true;
    }

    // The wizards' answers; nothing (the default) cancels them.
    std::optional<PXNewEntryPoint> entryPointAnswer;
    QString groupAnswer;
    std::optional<PXNewEntryPoint> newEntryPoint(PXSystem *, QWidget *, const PXEntryPointMetaAttribute *attribute) override
    {
        calls << QStringLiteral("newEntryPoint|") + attribute->wizardTitle();
        return entryPointAnswer;
    }
    QString newMemoryGroup(PXSystem *, QWidget *) override
    {
        calls << QStringLiteral("newMemoryGroup");
        return groupAnswer;
    }
    void beginProgress(const QString &label, int maximum) override
    {
        progress << QStringLiteral("begin|%1|%2").arg(label).arg(maximum);
    }
    void advanceProgress() override { progress << QStringLiteral("advance"); }
    void endProgress() override { progress << QStringLiteral("end"); }
};
