/*
 * Opens the main window and runs the event loop; a QString thrown on the way is shown to the user
 * and ends the program with code 1.
 */
#include "app/startup.h"
#include "widgets/errorprompt.h"
#include "widgets/window.h"

#include <QApplication>
#include <QScreen>

int main(int argc, char **argv)
{
    QApplication application(argc, argv);
    MessageBoxErrorPrompt prompt;
    try {
        Window window(modelFolderFromArguments(QApplication::arguments()), prompt);
        window.resize(window.sizeHint());
        if (opensMaximized(window.size(), QGuiApplication::primaryScreen()->virtualSize()))
            window.showMaximized();
        else
            window.show();
        return QApplication::exec();
    } catch (const QString &text) {
        // Unwinding has already destroyed the window, so the message has no parent.
        prompt.showError(nullptr, text);
        return 1;
    }
}
