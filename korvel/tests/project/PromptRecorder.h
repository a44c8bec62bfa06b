#pragma once

#include "project/KDNodeGroup.h"
#include "project/PXEntity.h"
#include "project/PXLink.h"
#include "project/PXMetaAttribute.h"
#include "project/PXNode.h"
#include "project/PXPrompt.h"
#include "project/PXSystem.h"

#include <QAction>
#include <QMenu>
#include <QRegularExpression>
#include <QStringList>

#include <functional>

// Records what the model asks and tells the user, as "kind|title|text", and
// gives scripted answers. It is the installed prompt while it lives.
class PromptRecorder : public PXPrompt
{
public:
    QStringList calls;
    Answer answer = Cancel;
    // The RTOS folder entered in the settings dialog; null cancels the dialog.
    QStringList settingsAnswers;
    // When set, the settings dialog makes these edits and is accepted instead.
    std::function<void(PXSystem *)> settingsEdit;
    // The progress reports, as "begin|label|maximum", "advance" and "end".
    QStringList progress;
    // Runs while a box, dialog or wizard is open, after its call is recorded:
    // where a program's would run the event loop.
    std::function<void(const QString &call)> whileAsked;

    PromptRecorder() { PXPrompt::install(this); }
    ~PromptRecorder() override
    {
        if (PXPrompt::instance() == this)
            PXPrompt::install(nullptr);
    }

    // What a project that did not open told, as "kind|reasons": the kind is
    // "critical", or "question" when the project settings were offered, and the
    // reasons are the lines between the headline and the offer. Empty unless
    // that was all that was told.
    QString projectFailure() const
    {
        static const QRegularExpression told(
            QStringLiteral("^(critical|question)\\|Korvel\\|The project .+ could not be opened\\.(?:\n\n(.*?))?"
                           "(?:\n\nDo you want to choose another RTOS folder in the Project Settings\\?)?$"),
            QRegularExpression::DotMatchesEverythingOption);
        const QRegularExpressionMatch match = calls.size() == 1 ? told.match(calls.first()) : QRegularExpressionMatch();
        return match.hasMatch() ? match.captured(1) + QLatin1Char('|') + match.captured(2) : QString();
    }

    Answer question(const QString &title, const QString &text) override
    {
        record(QStringLiteral("question|%1|%2").arg(title, text));
        return answer;
    }
    void showWarning(const QString &title, const QString &text) override
    {
        record(QStringLiteral("warning|%1|%2").arg(title, text));
    }
    void showCritical(const QString &title, const QString &text) override
    {
        record(QStringLiteral("critical|%1|%2").arg(title, text));
    }
    void showInformation(const QString &title, const QString &text) override
    {
        record(QStringLiteral("information|%1|%2").arg(title, text));
    }

    // The texts, folders and files chosen, in turn; none left cancels the choice.
    QStringList choices;
    QString text(const QString &title, const QString &label) override { return choose("text", title, label); }
    QString folder(const QString &title, const QString &start) override { return choose("folder", title, start); }
    QString file(const QString &title, const QString &start, const QString &) override
    {
        return choose("file", title, start);
    }
    // The fonts chosen, in turn; none left cancels the font dialog.
    QList<QFont> fontChoices;
    std::optional<QFont> font(const QFont &initial, QWidget *) override
    {
        calls << QStringLiteral("font|") + initial.family();
        if (fontChoices.isEmpty())
            return std::nullopt;
        return fontChoices.takeFirst();
    }
    bool editProjectSettings(PXSystem *system) override
    {
        record(QStringLiteral("settings"));
        if (settingsEdit) {
            settingsEdit(system);
            return true;
        }
        if (settingsAnswers.isEmpty() || settingsAnswers.first().isNull())
            return false;
        system->setValue(QStringLiteral("rtosDir"), settingsAnswers.takeFirst());
        return true;
    }
    bool newEntity(PXEntity *entity) override { return answerDialog("newEntity|" + entity->type(), entity); }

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
    // The new-file wizard's answer; nothing (the default) cancels it.
    std::optional<PXNewFile> newFileAnswer;
    std::optional<PXNewFile> newFile(PXProject *, QWidget *) override
    {
        record(QStringLiteral("newFile"));
        return newFileAnswer;
    }
    void options(QWidget *) override { calls << QStringLiteral("options"); }
    void about(QWidget *) override { calls << QStringLiteral("about"); }
    // The creation dialogs, recorded as "newNode|type" and the like: the answer
    // fills in the new object and accepts (true) or rejects it; none rejects.
    std::function<bool(PXObject *)> dialogAnswer;
    bool newNode(PXNode *node) override { return answerDialog("newNode|" + node->type(), node); }
    bool newNodeGroup(KDNodeGroup *group) override { return answerDialog("newNodeGroup|" + group->metaModelId(), group); }
    bool newLink(PXLink *link) override
    {
        return answerDialog(QStringLiteral("newLink|%1|%2").arg(link->value("endPoint1"), link->value("endPoint2")), link);
    }
    void configureNode(PXNode *node) override { calls << "configureNode|" + node->fullName(); }
    // The project wizards' answers; nothing (the default) cancels them.
    std::optional<PXNewProject> newProjectAnswer;
    QString saveAsAnswer;
    std::optional<PXNewProject> newProject() override
    {
        record(QStringLiteral("newProject"));
        return newProjectAnswer;
    }
    QString saveProjectAs(const QString &projectFolder) override
    {
        record(QStringLiteral("saveProjectAs|") + projectFolder);
        return saveAsAnswer;
    }

    // The answers to the build question in turn, each with its "Don't ask
    // again." box; none left answers No without the box.
    struct BuildAnswer
    {
        bool goOn;
        bool dontAskAgain;
    };
    QList<BuildAnswer> buildAnswers;
    bool confirmBuild(bool *dontAskAgain) override
    {
        record(QStringLiteral("confirmBuild"));
        const BuildAnswer given = buildAnswers.isEmpty() ? BuildAnswer{false, false} : buildAnswers.takeFirst();
        *dontAskAgain = given.dontAskAgain;
        return given.goOn;
    }

    // The entry chosen, by its text, from each pop-up menu in turn; none left
    // chooses nothing. Each menu is recorded as "menu|entry,entry,...".
    QStringList menuChoices;
    QAction *menu(QMenu *menu, const QPoint &) override
    {
        QStringList entries;
        for (const QAction *action : menu->actions()) {
            if (!action->isSeparator())
                entries << action->text();
        }
        calls << QStringLiteral("menu|") + entries.join(QLatin1Char(','));
        const QString wanted = menuChoices.isEmpty() ? QString() : menuChoices.takeFirst();
        for (QAction *action : menu->actions()) {
            if (!wanted.isEmpty() && action->text() == wanted) {
                action->trigger();
                return action;
            }
        }
        return nullptr;
    }
    void beginProgress(const QString &label, int maximum) override
    {
        progress << QStringLiteral("begin|%1|%2").arg(label).arg(maximum);
    }
    void advanceProgress() override { progress << QStringLiteral("advance"); }
    void endProgress() override { progress << QStringLiteral("end"); }

private:
    void record(const QString &call)
    {
        calls << call;
        if (whileAsked)
            whileAsked(call);
    }
    bool answerDialog(const QString &call, PXObject *object)
    {
        calls << call;
        return dialogAnswer && dialogAnswer(object);
    }
    QString choose(const char *kind, const QString &title, const QString &detail)
    {
        record(QStringLiteral("%1|%2|%3").arg(QLatin1String(kind), title, detail));
        return choices.isEmpty() ? QString() : choices.takeFirst();
    }
};
