/*
 * Carries out the viewer's prompts in two ways: with modal Qt boxes and dialogs, or on standard
 * error with the replies of a user who cancels. Neither class keeps any state, so callers need
 * only the common interface.
 */
#include "widgets/ViewerPrompt.h"

#include "widgets/InformationBox.h"

#include <QColorDialog>
#include <QFileDialog>
#include <QMenu>
#include <QMessageBox>

#include <cstdio>

void MessageBoxPrompt::warning(const QString& text)
{
    QMessageBox::warning(nullptr, "Vesprin", text, QMessageBox::Ok);
}

void MessageBoxPrompt::critical(const QString& text)
{
    QMessageBox::critical(nullptr, "Vesprin", text, QMessageBox::Ok);
}

QStringList MessageBoxPrompt::openFileNames(QWidget* parent, const QString& caption, const QString& startPath,
                                            const QString& filter)
{
    return QFileDialog::getOpenFileNames(parent, caption, startPath, filter);
}

QColor MessageBoxPrompt::color(QWidget* parent, const QColor& initial, const QString& title)
{
    return QColorDialog::getColor(initial, parent, title);
}

void MessageBoxPrompt::popUpMenu(QMenu* menu, const QPoint& globalPosition)
{
    // popup() does not wait, so the choice arrives later through the menu's signals and the menu
    // must still exist then.
    menu->popup(globalPosition);
}

void MessageBoxPrompt::information(const QString& title, const QString& text)
{
    // exec() blocks until the box is closed, so the temporary object lives long enough.
    InformationBox(title, text).exec();
}

bool MessageBoxPrompt::question(const QString& text)
{
    // No default button is named, which leaves that choice to Qt. Dismissing the box counts as No,
    // since only Yes gives true.
    return QMessageBox::question(nullptr, "Vesprin", text, QMessageBox::Yes | QMessageBox::No, QMessageBox::NoButton)
        == QMessageBox::Yes;
}

void ConsolePrompt::warning(const QString& text)
{
    std::fprintf(stderr, "Vesprin: %s\n", qPrintable(text));
}

void ConsolePrompt::critical(const QString& text)
{
    std::fprintf(stderr, "Vesprin: %s\n", qPrintable(text));
}

QStringList ConsolePrompt::openFileNames(QWidget*, const QString&, const QString&, const QString&)
{
    return QStringList();
}

QColor ConsolePrompt::color(QWidget*, const QColor&, const QString&)
{
    // A default QColor is invalid, which callers take as a cancelled dialog.
    return QColor();
}

void ConsolePrompt::popUpMenu(QMenu*, const QPoint&)
{
}

void ConsolePrompt::information(const QString& title, const QString& text)
{
    std::fprintf(stderr, "%s: %s\n", qPrintable(title), qPrintable(text));
}

// Nobody can answer at the console: the question is told and declined.
bool ConsolePrompt::question(const QString& text)
{
    std::fprintf(stderr, "Vesprin: %s (answered No)\n", qPrintable(text));
    return false;
}
