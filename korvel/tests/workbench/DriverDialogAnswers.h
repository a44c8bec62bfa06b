#pragma once

#include <QString>

#include <functional>

class QWidget;
class RandomActionDriver;

// How the random runs of the main window answer the dialogs they meet, beside
// dismissing them: sometimes a wizard is filled in and finished (a copy or a new
// project under the copies folder, a new file), a file dialog chooses the
// project or the copies folder, a popup menu runs one of its entries, a button
// of a dialog's own (Browse, +) is pressed or a field typed into, the main
// window is asked to close while a popup menu is open. While
// closing, the questions are answered so that closing goes on: No (discard)
// where a box offers it, else its default.
class DriverDialogAnswers
{
public:
    struct Places
    {
        // Where copies and new projects go.
        QString copiesFolder;
        // The installation that new projects name.
        QString rtosDir;
        // The project file to choose in the Open Project dialog.
        std::function<QString()> projectFile;
        // Asks the main window to close, as the window manager does; while a
        // popup menu is open (which blocks no window) the request reaches it.
        std::function<void()> closeMainWindow;
    };

    DriverDialogAnswers(RandomActionDriver &driver, Places places);

    // For DialogDismisser::setAnswerer: true when the dialog was taken in hand.
    bool answer(QWidget *dialog);
    void setClosing(bool closing) { m_closing = closing; }

private:
    bool answerWhileClosing(QWidget *dialog);
    bool fillProjectWizard(QWidget *dialog);
    bool fillNewFileWizard(QWidget *dialog);
    bool chooseInFileDialog(QWidget *dialog);
    bool chooseMenuEntry(QWidget *dialog);
    bool closeMainWindowUnder(QWidget *menu);
    // Presses one of the dialog's own buttons or types into one of its fields.
    bool useAControl(QWidget *dialog);
    QString freshName(const char *stem);

    RandomActionDriver &m_driver;
    Places m_places;
    bool m_closing = false;
    int m_names = 0;
};
