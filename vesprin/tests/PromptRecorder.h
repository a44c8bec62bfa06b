#pragma once

#include "widgets/ViewerPrompt.h"

#include <QMenu>
#include <QPoint>
#include <QQueue>

#include <functional>

// Answers the viewer's prompt in tests: records every box, dialog and menu, and
// answers the dialogs from queues (empty answers when a queue runs dry). A test that
// sets boxEventLoop has it run while a warning or information box is up, as the box's
// own event loop would.
class PromptRecorder : public ViewerPrompt
{
public:
    void warning(const QString& text) override
    {
        warnings << text;
        runBoxEventLoop();
    }
    void critical(const QString& text) override { criticals << text; }
    QStringList openFileNames(QWidget*, const QString& caption, const QString& startPath,
                              const QString& filter) override
    {
        fileDialogs << QStringList{caption, startPath, filter};
        return chosenFiles.isEmpty() ? QStringList() : chosenFiles.dequeue();
    }
    QColor color(QWidget*, const QColor& initial, const QString& title) override
    {
        colorDialogs << qMakePair(initial, title);
        return chosenColors.isEmpty() ? QColor() : chosenColors.dequeue();
    }
    void popUpMenu(QMenu* menu, const QPoint& globalPosition) override { popUps << qMakePair(menu, globalPosition); }
    void information(const QString& title, const QString& text) override
    {
        informations << qMakePair(title, text);
        runBoxEventLoop();
    }
    bool question(const QString& text) override
    {
        questions << text;
        return !answers.isEmpty() && answers.dequeue();
    }

    QStringList warnings;
    QStringList criticals;
    QList<QStringList> fileDialogs;
    QQueue<QStringList> chosenFiles;
    QList<QPair<QColor, QString>> colorDialogs;
    QQueue<QColor> chosenColors;
    QList<QPair<QMenu*, QPoint>> popUps;
    QList<QPair<QString, QString>> informations;
    QStringList questions;
    QQueue<bool> answers; // No when it runs dry
    std::function<void()> boxEventLoop;

private:
    void runBoxEventLoop()
    {
        if (boxEventLoop)
            boxEventLoop();
    }
};
