#include "editor/widgets/FlowChart.h"

#include "workbench/ElidedLabel.h"
#include "workbench/MainWindow.h"
#include "editor/FlowDocument.h"
#include "editor/widgets/FlowTextEdit.h"
#include "editor/widgets/LineNumbersPanel.h"
#include "editor/widgets/SidePanelLayout.h"
#include "editor/widgets/flow/FlowScene.h"
#include "editor/widgets/flow/FlowView.h"
#include "editor/widgets/flow/SampleChart.h"
#include "project/PXProject.h"
#include "project/PXPrompt.h"
#include "project/PXSettings.h"
#include "project/PXSourceDocumentHost.h"
#include "project/PXSystem.h"
#include "project/PXWorkbench.h"

#include <QAction>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QFileInfo>
#include <QKeyEvent>
#include <QLabel>
#include <QSplitter>
#include <QVBoxLayout>

MainWindowPage *FlowChart::create(MainWindow *mainWindow, PXProject *project, const QString &path,
                                  const QString &extra)
{
    return new FlowChart(mainWindow, project, path, extra);
}

FlowChart::FlowChart(MainWindow *mainWindow, PXProject *project, const QString &path, const QString &extra)
    : MainWindowFilePage(mainWindow, path)
    , editor(nullptr)
    , pageLayout(new QVBoxLayout(this))
    , splitter(new QSplitter(this))
    , chartView(nullptr)
    , lossNotice(new QLabel(this))
    , chartScene(nullptr)
{
    setWindowTitle(QFileInfo(path).fileName());
    pageLayout->setSpacing(0);
    pageLayout->setContentsMargins(0, 0, 0, 0);
    splitter->setOpaqueResize(false);

    // As high as its text at the page's width (a box layout asks a wrapped text
    // for that height, where a grid would take its taller size hint); the editor
    // takes the rest.
    lossNotice->setWordWrap(true);
    ignoreTextWidth(lossNotice);
    lossNotice->setContentsMargins(8, 4, 8, 4);
    lossNotice->setAutoFillBackground(true);
    QPalette warning = lossNotice->palette();
    warning.setColor(QPalette::Window, QColor(255, 236, 179));
    warning.setColor(QPalette::WindowText, QColor(90, 60, 0));
    lossNotice->setPalette(warning);
    pageLayout->addWidget(lossNotice);

    buildChart();
    editor = new FlowTextEdit(splitter);
    editor->setLineWrapMode(QPlainTextEdit::NoWrap);
    editor->setFrameStyle(QFrame::NoFrame);
    editor->installEventFilter(this);
    connect(editor, &QPlainTextEdit::cursorPositionChanged, this, &FlowChart::showLineNumber);
    setFocusProxy(editor);
    splitter->addWidget(editor);
    pageLayout->addWidget(splitter, 1);
    m_sourceEditor = editor;

    if (project)
        document = project->system()->watchSourceFileToShow(path, extra);
    if (!document) {
        document = new FlowDocument(this, path, extra, FlowDocument::FillWhenShown);
        document->setHost(PXSourceDocumentHost::instance());
    }
    editor->setDocument(document);
    document->setOpenInEditor(true);
    editor->setErrorLine(document->lastErrorLine());

    lineNumbersPanel = new LineNumbersPanel(editor);
    (new SidePanelLayout(editor))->addWidget(lineNumbersPanel);

    changeFont();
    connect(PXSettings::instance(), &PXSettings::fontChanged, this, &FlowChart::changeFont);

    // A document that comes with edits not yet saved shows them as such.
    setModified(document->isModified());
    connect(document, &QTextDocument::modificationChanged, this, &MainWindowPage::setModified);
    connect(document, &QTextDocument::modificationChanged, this, &FlowChart::followEditor);
    connect(document, &FlowDocument::errorLine, editor, &FlowTextEdit::setErrorLine);
    connect(document, &FlowDocument::lossChanged, this, &FlowChart::showLoss);
    connect(editor, &QPlainTextEdit::undoAvailable, this, &FlowChart::followEditor);
    connect(editor, &QPlainTextEdit::redoAvailable, this, &FlowChart::followEditor);
    connect(editor, &QPlainTextEdit::copyAvailable, this, &FlowChart::followEditor);
    // The model may take the document away (its file left the project).
    connect(document, &QObject::destroyed, this, &QWidget::close);
    showLoss();
}

void FlowChart::buildChart()
{
    chartScene = new FlowScene(this);
    chartView = new FlowView(chartScene, splitter);
    chartView->hide();
    buildSampleChart(chartScene);
    splitter->addWidget(chartView);
}

FlowChart::~FlowChart()
{
    if (document)
        document->setOpenInEditor(false);
}

FlowDocument *FlowChart::flowDocument() const
{
    return document;
}

bool FlowChart::isActive() const
{
    return m_mainWindow->activeView() == this;
}

void FlowChart::showLoss()
{
    lossNotice->setText(document->lossDescription());
    // What a line cannot hold (a long name) shows whole in the tool tip.
    lossNotice->setToolTip(lossNotice->text());
    lossNotice->setVisible(!lossNotice->text().isEmpty());
}

bool FlowChart::eventFilter(QObject *watched, QEvent *event)
{
    if (watched == editor && event->type() == QEvent::KeyPress) {
        auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::ControlModifier) {
            // Handed on to the window (the page tabs switch on it), and taken
            // as done so that it does not also travel up from the editor.
            if (QWidget *parent = parentWidget())
                QCoreApplication::sendEvent(parent, event);
            event->accept();
            return true;
        }
        if (key->key() == Qt::Key_Tab && key->modifiers() == Qt::NoModifier) {
            insertSoftTab();
            return true;
        }
    }
    return MainWindowFilePage::eventFilter(watched, event);
}

// T - (c mod T) spaces, T the tab width and c the column where they go (the
// start of the selection they replace).
void FlowChart::insertSoftTab()
{
    const int width = PXSettings::instance()->tabSpacer();
    QTextCursor start = editor->textCursor();
    start.setPosition(start.selectionStart());
    const int column = start.positionInBlock();
    editor->insertPlainText(QString(width - column % width, QLatin1Char(' ')));
}

void FlowChart::showLineNumber()
{
    if (!isActive())
        return;
    const QTextCursor cursor = editor->textCursor();
    m_mainWindow->statusLabel()->setText(
        QStringLiteral("Ln %1\tCol %2\t").arg(cursor.blockNumber() + 1).arg(cursor.positionInBlock() + 1));
}

void FlowChart::changeFont()
{
    const QFont font = PXSettings::instance()->font();
    document->setDefaultFont(FlowTextEdit::textFont(font));
    lineNumbersPanel->setPanelFont(font);
    editor->moveCursor(QTextCursor::End);
    editor->setFont(FlowTextEdit::textFont(font));
    editor->setTabStopDistance(PXSettings::instance()->tabSpacer() * QFontMetricsF(font).horizontalAdvance(QLatin1Char(' ')));
}

void FlowChart::followEditor()
{
    if (!isActive())
        return;
    m_mainWindow->action(MainWindow::Undo)->setEnabled(document->isUndoAvailable());
    m_mainWindow->action(MainWindow::Redo)->setEnabled(document->isRedoAvailable());
    m_mainWindow->action(MainWindow::Save)->setEnabled(document->isModified());
    const bool selected = editor->textCursor().hasSelection();
    m_mainWindow->action(MainWindow::Cut)->setEnabled(selected);
    m_mainWindow->action(MainWindow::Copy)->setEnabled(selected);
}

void FlowChart::activate()
{
    followEditor();
    for (MainWindow::Action action : {MainWindow::Paste, MainWindow::Delete, MainWindow::SelectAll})
        m_mainWindow->action(action)->setEnabled(true);
    m_mainWindow->selectObject(nullptr);
    showLineNumber();
}

void FlowChart::undo()
{
    editor->undo();
}

void FlowChart::redo()
{
    editor->redo();
}

void FlowChart::cut()
{
    editor->cut();
}

void FlowChart::copy()
{
    editor->copy();
}

void FlowChart::paste()
{
    editor->paste();
}

void FlowChart::selectAll()
{
    editor->selectAll();
}

void FlowChart::deleteSelected()
{
    QTextCursor cursor = editor->textCursor();
    cursor.deleteChar();
}

void FlowChart::save()
{
    document->save();
}

void FlowChart::contextHelp()
{
    QTextCursor word = editor->textCursor();
    word.select(QTextCursor::WordUnderCursor);
    if (PXWorkbench *workbench = PXWorkbench::instance())
        workbench->showHelpPage(word.selectedText(), word.selectedText());
}

// A page whose document has edits not yet saved asks first, also when the file
// is gone meanwhile (saving writes it anew). A save that fails keeps the page.
// No takes out what the user typed; the model's edits stay, to be saved with
// the system.
void FlowChart::closeEvent(QCloseEvent *event)
{
    if (document && document->isModified()) {
        switch (askToSaveChanges()) {
        case PXPrompt::Yes:
            if (!document->save()) {
                event->ignore();
                return;
            }
            break;
        case PXPrompt::No:
            document->discardTypedChanges();
            break;
        case PXPrompt::Cancel:
            event->ignore();
            return;
        }
    }
    MainWindowFilePage::closeEvent(event);
}
