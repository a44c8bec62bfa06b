#pragma once

#include "editor/FlowDocumentHost.h"

#include <QList>
#include <QStringList>

#include <functional>

// A document host that records the questions and warnings as
// "kind|title|text" and answers the questions in turn (No when none is left).
class HostRecorder : public FlowDocumentHost
{
public:
    bool showErrorSetting = false;
    int tabWidth = 4;
    QStringList calls;
    QList<bool> answers;
    // Runs while a question is on screen, before it is answered.
    std::function<void()> whileAsking;

    bool showError() const override { return showErrorSetting; }
    int tabSpacer() const override { return tabWidth; }
    bool askYesNo(const QString &title, const QString &text) override
    {
        calls << QStringLiteral("askYesNo|%1|%2").arg(title, text);
        if (whileAsking)
            whileAsking();
        return !answers.isEmpty() && answers.takeFirst();
    }
    void warning(const QString &title, const QString &text) override
    {
        calls << QStringLiteral("warning|%1|%2").arg(title, text);
    }
    void whenIdle(QObject *, std::function<void()> reading) override { reading(); }
};
