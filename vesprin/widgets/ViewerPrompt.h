#pragma once

#include "model/TracerMessages.h"

#include <QColor>
#include <QString>
#include <QStringList>

class QMenu;
class QPoint;
class QWidget;

// The one way the trace viewer asks or tells the user something: its message boxes,
// file and colour dialogs and pop-up menus. The program uses MessageBoxPrompt; tests
// answer with a recorder, so no test waits on a modal loop.
class ViewerPrompt : public TracerMessages
{
public:
    // Asks for trace files to open; empty when the dialog was cancelled.
    virtual QStringList openFileNames(QWidget* parent, const QString& caption, const QString& startPath,
                                      const QString& filter) = 0;
    // Asks for a colour; an invalid colour when the dialog was cancelled.
    virtual QColor color(QWidget* parent, const QColor& initial, const QString& title) = 0;
    // Shows a menu at a screen position and returns at once.
    virtual void popUpMenu(QMenu* menu, const QPoint& globalPosition) = 0;
    // Tells the user something that needs no answer, in a box with its own title.
    virtual void information(const QString& title, const QString& text) = 0;
    // Asks a question titled "Vesprin" that Yes or No answers; true for Yes.
    virtual bool question(const QString& text) = 0;
};

// Message boxes without a parent window and with only an OK button (titled "Vesprin"
// but for information boxes, which bring their own title), and the platform's file and
// colour dialogs.
class MessageBoxPrompt : public ViewerPrompt
{
public:
    void warning(const QString& text) override;
    void critical(const QString& text) override;
    QStringList openFileNames(QWidget* parent, const QString& caption, const QString& startPath,
                              const QString& filter) override;
    QColor color(QWidget* parent, const QColor& initial, const QString& title) override;
    void popUpMenu(QMenu* menu, const QPoint& globalPosition) override;
    void information(const QString& title, const QString& text) override;
    bool question(const QString& text) override;
};

// For runs without a user (screenshots, benchmarks): messages go to standard error,
// dialogs are cancelled and menus are not shown, so nothing ever waits.
class ConsolePrompt : public ViewerPrompt
{
public:
    void warning(const QString& text) override;
    void critical(const QString& text) override;
    QStringList openFileNames(QWidget* parent, const QString& caption, const QString& startPath,
                              const QString& filter) override;
    QColor color(QWidget* parent, const QColor& initial, const QString& title) override;
    void popUpMenu(QMenu* menu, const QPoint& globalPosition) override;
    void information(const QString& title, const QString& text) override;
    bool question(const QString& text) override;
};
