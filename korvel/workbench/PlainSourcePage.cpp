/*
 * Edits one file as plain text in a QTextEdit, reading and writing it as UTF-8. The document's
 * modified flag ties the parts together: load() and write() clear it, and its change signal
 * reaches both setModified() and followEditor(). The latter mirrors undo, redo, save and caret
 * state into the window's actions and status label, which it leaves alone while another view is
 * active. Edit commands pass straight to the editor or its cursor.
 */
#include "workbench/PlainSourcePage.h"

#include "workbench/MainWindow.h"
#include "files/AtomicFile.h"
#include "project/PXPrompt.h"
#include "project/PXSettings.h"

#include <QAction>
#include <QCloseEvent>
#include <QFile>
#include <QFileInfo>
#include <QLabel>
#include <QTextBlock>
#include <QTextEdit>
#include <QVBoxLayout>

PlainSourcePage::PlainSourcePage(MainWindow *mainWindow, const QString &fileName)
    : MainWindowFilePage(mainWindow, fileName)
{
    setWindowTitle(QFileInfo(fileName).fileName());
    auto *layout = new QVBoxLayout(this);
    layout->setSpacing(0);
    layout->setContentsMargins(0, 0, 0, 0);
    m_editor = new QTextEdit(this);
    // Pasted formatting is dropped, since write() keeps plain text only.
    m_editor->setAcceptRichText(false);
    m_editor->setLineWrapMode(QTextEdit::NoWrap);
    m_editor->setFrameShape(QFrame::NoFrame);
    m_editor->document()->setDefaultFont(PXSettings::instance()->font());
    m_editor->installEventFilter(this);
    setFocusProxy(m_editor);
    layout->addWidget(m_editor);
    // Runs before the connections below, so filling the editor triggers neither setModified() nor
    // followEditor().
    load();
    connect(m_editor->document(), &QTextDocument::modificationChanged, this, &MainWindowPage::setModified);
    connect(m_editor, &QTextEdit::cursorPositionChanged, this, &PlainSourcePage::followEditor);
    connect(m_editor, &QTextEdit::undoAvailable, this, &PlainSourcePage::followEditor);
    connect(m_editor, &QTextEdit::redoAvailable, this, &PlainSourcePage::followEditor);
    connect(m_editor->document(), &QTextDocument::modificationChanged, this, &PlainSourcePage::followEditor);
}

MainWindowPage *PlainSourcePage::create(MainWindow *mainWindow, PXProject *, const QString &path, const QString &)
{
    return new PlainSourcePage(mainWindow, path);
}

void PlainSourcePage::load()
{
    QFile file(m_fileName);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return;
    m_editor->setPlainText(QString::fromUtf8(file.readAll()));
    m_editor->document()->setModified(false);
}

bool PlainSourcePage::write()
{
    QString error;
    // On failure the modified flag stays set, so the text still counts as unsaved and closeEvent()
    // can keep the page open.
    if (!AtomicFile::replace(m_fileName, m_editor->toPlainText().toUtf8(), QString(), &error)) {
        PXPrompt::instance()->critical(tr("Korvel"), tr("Cannot save %1:\n%2").arg(m_fileName, error));
        return false;
    }
    m_editor->document()->setModified(false);
    return true;
}

void PlainSourcePage::save()
{
    if (m_modified)
        write();
}

void PlainSourcePage::closeEvent(QCloseEvent *event)
{
    // Asked also when the file is gone: the text may be all that is left of it.
    if (m_modified) {
        switch (askToSaveChanges()) {
        case PXPrompt::Yes:
            if (!write()) {
                event->ignore();
                return;
            }
            break;
        case PXPrompt::No:
            // Rereading the file discards the edits and clears the modified flag before the base
            // class handles the close.
            load();
            break;
        case PXPrompt::Cancel:
            event->ignore();
            return;
        }
    }
    MainWindowFilePage::closeEvent(event);
}

void PlainSourcePage::activate()
{
    for (MainWindow::Action action : {MainWindow::Cut, MainWindow::Copy, MainWindow::Paste, MainWindow::Delete,
                                      MainWindow::SelectAll})
        m_mainWindow->action(action)->setEnabled(true);
    m_mainWindow->selectObject(nullptr);
    // Signals that came while the page was inactive were ignored, so the state is fetched afresh;
    // activeView() must already return this page.
    followEditor();
}

void PlainSourcePage::followEditor()
{
    if (m_mainWindow->activeView() != this)
        return;
    QTextDocument *document = m_editor->document();
    m_mainWindow->action(MainWindow::Undo)->setEnabled(document->isUndoAvailable());
    m_mainWindow->action(MainWindow::Redo)->setEnabled(document->isRedoAvailable());
    m_mainWindow->action(MainWindow::Save)->setEnabled(document->isModified());
    const QTextCursor cursor = m_editor->textCursor();
    // Both counts start at zero, so block 4 at position 0 shows as Ln 5, Col 1. A tab counts as
    // one column.
    m_mainWindow->statusLabel()->setText(
        QStringLiteral("Ln %1\tCol %2\t").arg(cursor.blockNumber() + 1).arg(cursor.positionInBlock() + 1));
}

void PlainSourcePage::undo()
{
    m_editor->undo();
}

void PlainSourcePage::redo()
{
    m_editor->redo();
}

void PlainSourcePage::cut()
{
    m_editor->cut();
}

void PlainSourcePage::copy()
{
    m_editor->copy();
}

void PlainSourcePage::paste()
{
    m_editor->paste();
}

void PlainSourcePage::deleteSelected()
{
    // textCursor() returns a copy, but removing through it still edits the document; without a
    // selection nothing happens.
    m_editor->textCursor().removeSelectedText();
}

void PlainSourcePage::selectAll()
{
    m_editor->selectAll();
}
