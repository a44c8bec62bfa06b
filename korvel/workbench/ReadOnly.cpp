/*
 * Shows a text file in a read-only editor and follows it on disk. The constructor builds the
 * editor, loads the text and sets up a FileWatch, whose signal leads through fileChanged back to
 * load. activate switches the main window's editing actions off, matching the page's empty edit
 * methods.
 */
#include "workbench/ReadOnly.h"

#include "workbench/MainWindow.h"
#include "editor/FileWatch.h"
#include "project/PXProjectOperations.h"

#include <QAction>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QLabel>
#include <QTextEdit>

ReadOnly::ReadOnly(MainWindow *mainWindow, const QString &fileName)
    : MainWindowFilePage(mainWindow, fileName)
{
    setWindowTitle(QFileInfo(fileName).fileName());
    auto *layout = new QGridLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_editor = new QTextEdit(this);
    m_editor->setReadOnly(true);
    m_editor->setLineWrapMode(QTextEdit::NoWrap);
    m_editor->setFontFamily(QStringLiteral("Courier"));
    m_editor->setFontPointSize(10);
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->installEventFilter(this);
    // Focus given to the page, as on a tab switch, goes on to the editor.
    setFocusProxy(m_editor);
    layout->addWidget(m_editor, 0, 0);
    // Needs m_editor, so it comes after the editor is made.
    load();
    auto *watch = new FileWatch(fileName, this);
    connect(watch, &FileWatch::changed, this, [this, watch] { fileChanged(watch->path()); });
}

// The page is passed as context along with a name for the request; load then reads whatever the
// file holds at that moment, not what it held when the signal came.
void ReadOnly::fileChanged(const QString &)
{
    // Not while a project operation runs: read once it has ended.
    PXProjectOperations::whenIdle(this, QByteArrayLiteral("file change"), [this] { load(); });
}

MainWindowPage *ReadOnly::create(MainWindow *mainWindow, PXProject *, const QString &path, const QString &)
{
    return new ReadOnly(mainWindow, path);
}

void ReadOnly::load()
{
    QFile file(m_fileName);
    // A file that cannot be opened leaves the text shown before in place.
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    QByteArray bytes = file.readAll();
    // The bytes "ab", NUL, "cd" show as "ab"; without a NUL indexOf gives -1 and the whole text
    // stays.
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    m_editor->setPlainText(QString::fromUtf8(bytes));
}

void ReadOnly::activate()
{
    for (MainWindow::Action action : {MainWindow::Undo, MainWindow::Save, MainWindow::Redo, MainWindow::Cut,
                                      MainWindow::Copy, MainWindow::Paste, MainWindow::SelectAll})
        m_mainWindow->action(action)->setEnabled(false);
    // This page has no project object to select, so the selection is cleared, as is the status
    // text below.
    m_mainWindow->selectObject(nullptr);
    m_mainWindow->statusLabel()->setText(QString());
}
