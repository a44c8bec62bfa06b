/*
 * Drives searching and replacing in the current page's editor and searching over the whole
 * project. Finding selects a match and attaches its editor, which enables the replace button; a
 * changed term or a moved cursor detaches it again, so that replacing acts on a fresh hit.
 * Searches in a page run at once, block by block, through a matcher built from the bar's fields. A
 * project search gets a copy of its inputs and runs on another thread; its watcher brings the rows
 * back to showProjectHits(), and a shared flag tells a superseded search to stop.
 */
#include "editor/widgets/Find.h"

#include "workbench/MainWindow.h"
#include "editor/FlowDocument.h"
#include "editor/TermMatcher.h"
#include "editor/widgets/FindBarParts.h"
#include "editor/widgets/FindHistory.h"
#include "editor/widgets/FindItemDelegate.h"
#include "editor/widgets/FindOverProject.h"
#include "editor/widgets/FindResult.h"
#include "editor/widgets/FindResultItem.h"
#include "editor/widgets/FlowChart.h"
#include "editor/widgets/FlowTextEdit.h"
#include "editor/widgets/ReplaceWidget.h"
#include "project/PXProject.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QRadioButton>
#include <QTextBlock>
#include <QToolButton>
#include <QTreeWidget>
#include <QtConcurrent>

namespace {
const QString searchHistory = QStringLiteral("Search");
const QString replaceHistory = QStringLiteral("Replace");
// How many of the files a search left out the note names; the tool tip lists all.
constexpr int namedLeftOut = 3;

QTextCursor selection(QTextDocument *document, int start, int length)
{
    QTextCursor cursor(document);
    cursor.setPosition(start);
    cursor.setPosition(start + length, QTextCursor::KeepAnchor);
    return cursor;
}
} // namespace

Find::Find(MainWindow *window, ReplaceWidget *replaceBar, FindOverProject *projectBar, FindResult *resultPane)
    : QToolBar(window)
    , mainWindow(window)
    , results(resultPane)
    , projectSearchBar(projectBar)
    , replaceWidget(replaceBar)
{
    setObjectName(QStringLiteral("findBar"));
    FindBarParts::styleBar(this);
    addWidget(new QLabel(tr("Find:"), this));
    termCombo = FindBarParts::addHistoryBox(this, searchHistory, 191);
    caseCheck = new QCheckBox(tr("Case sensitive"), this);
    caseCheck->setToolTip(tr("Case sensitive search within text."));
    wholeWordCheck = new QCheckBox(tr("Whole word"), this);
    wholeWordCheck->setToolTip(tr("Whole word"));
    wrapCheck = new QCheckBox(tr("Wrap search"), this);
    wrapCheck->setToolTip(tr("Wrap search"));
    backwardRadio = new QRadioButton(tr("Backward"), this);
    forwardRadio = new QRadioButton(tr("Forward"), this);
    forwardRadio->setChecked(true);
    for (QWidget *option : {static_cast<QWidget *>(caseCheck), static_cast<QWidget *>(wholeWordCheck),
                            static_cast<QWidget *>(wrapCheck), static_cast<QWidget *>(backwardRadio),
                            static_cast<QWidget *>(forwardRadio)})
        addWidget(option);
    QToolButton *findButton = FindBarParts::addButton(this, tr("Find"), tr("Find the given term."),
                                                      QStringLiteral(":/icons/find_next.png"));
    scopeToolButton = FindBarParts::addButton(this, QString(), tr("Show/Hide Wide Search Toolbar"), QString());
    scopeToolButton->setCheckable(true);
    // Sets the caption and arrow by hand, since the button starts unchecked and no toggled signal
    // comes. It needs scopeToolButton to exist already.
    fileProjectMode(false);
    QToolButton *closeButton = FindBarParts::addCloseButton(this);
    closeButton->setObjectName(QStringLiteral("closeButton"));
    setFocusProxy(termCombo);

    connect(findButton, &QToolButton::clicked, this, &Find::findButtonClicked);
    connect(termCombo->lineEdit(), &QLineEdit::returnPressed, this, &Find::findButtonClicked);
    connect(replaceWidget->replaceFindButton, &QToolButton::clicked, this, &Find::replaceFindClicked);
    connect(replaceWidget->replaceCombo->lineEdit(), &QLineEdit::returnPressed, this, &Find::replaceFindClicked);
    connect(replaceWidget->replaceAllButton, &QToolButton::clicked, this, &Find::replaceAllClicked);
    // toggled also comes when code unchecks the button, so the caption follows every change of
    // state; clicked comes from a click, so setChecked() does not show or hide the project bar.
    connect(scopeToolButton, &QToolButton::toggled, this, &Find::fileProjectMode);
    connect(scopeToolButton, &QToolButton::clicked, this, &Find::findScopeClicked);
    connect(projectSearchBar->searchButton, &QToolButton::clicked, this, &Find::findOverProjectClicked);
    connect(projectSearchBar->closeButton, &QToolButton::clicked, this, &Find::fileProjectMode);
    connect(closeButton, &QToolButton::clicked, this, &Find::closeButtonClicked);
    // Both bars share one filter, so Escape in either closes the whole set.
    installEventFilter(this);
    replaceWidget->installEventFilter(this);
    connect(termCombo, &QComboBox::editTextChanged, this, &Find::findTermChanged);
    // The watcher signals in this object's thread, so the slot may build widgets.
    connect(&projectSearch, &QFutureWatcher<std::shared_ptr<FindResultRows>>::finished, this, &Find::showProjectHits);
}

// A running search is told to stop but not waited for. That works because its task holds copies of
// the request and of the flag's shared pointer, and uses nothing of this object.
Find::~Find()
{
    if (projectSearchCancelled)
        *projectSearchCancelled = true;
}

Find *Find::install(MainWindow *window)
{
    auto *resultPane = new FindResult(window);
    auto *projectBar = new FindOverProject(window, resultPane);
    auto *find = new Find(window, new ReplaceWidget(window), projectBar, resultPane);
    window->installFindBars(find);
    return find;
}

QToolBar *Find::replaceBar() const
{
    return replaceWidget;
}

QToolBar *Find::projectBar() const
{
    return projectSearchBar;
}

QWidget *Find::resultPane() const
{
    return results;
}

QAbstractButton *Find::scopeButton() const
{
    return scopeToolButton;
}

// Null when there is no current page, or when it is not a FlowChart; callers must check.
QPlainTextEdit *Find::currentEditor() const
{
    auto *page = qobject_cast<FlowChart *>(mainWindow->currentPage());
    return page ? page->codeEditor() : nullptr;
}

TermMatcher Find::matcher() const
{
    return TermMatcher(termCombo->currentText(), caseCheck->isChecked(), wholeWordCheck->isChecked());
}

// Attaching and letting go ---------------------------------------------------

void Find::attach(QPlainTextEdit *editor)
{
    // Every hit attaches again, and without the unique connection the slots would pile up on the
    // same editor.
    connect(editor, &QPlainTextEdit::cursorPositionChanged, this, &Find::findCursorPosChanged, Qt::UniqueConnection);
    attachedEditor = editor;
    replaceWidget->replaceFindButton->setEnabled(true);
}

void Find::showFor()
{
    if (QPlainTextEdit *editor = currentEditor()) {
        const QTextCursor cursor = editor->textCursor();
        if (cursor.hasSelection()) {
            // Setting the term can emit editTextChanged, which detaches the editor, so attach()
            // has to come after it.
            termCombo->setEditText(cursor.selectedText());
            attach(editor);
        }
        attachedEditor = editor;
    }
    show();
}

// The selection need no longer be a hit for the term, so replacing stays disabled until the next
// attach().
void Find::detachEditor()
{
    if (attachedEditor)
        disconnect(attachedEditor, &QPlainTextEdit::cursorPositionChanged, this, &Find::findCursorPosChanged);
    attachedEditor = nullptr;
    replaceWidget->replaceFindButton->setEnabled(false);
}

void Find::findTermChanged(const QString &)
{
    detachEditor();
}

void Find::findCursorPosChanged()
{
    detachEditor();
}

// Finding in the current page ------------------------------------------------

QTextCursor Find::search(QTextDocument *document, int position, bool forward) const
{
    const TermMatcher term = matcher();
    if (forward) {
        // Positions count through the document, while the matcher works within one block's text:
        // `from` is the offset in the first block and 0 in the later ones. A match therefore never
        // spans two lines.
        QTextBlock block = document->findBlock(position);
        for (int from = position - block.position(); block.isValid(); block = block.next(), from = 0) {
            const int start = term.indexIn(block.text(), from);
            if (start >= 0)
                return selection(document, block.position() + start, term.length());
        }
    } else if (position > 0) {
        // Starts at the character before `position`, which may be the separator that ends the
        // previous line: with the lines "ab" and "cd", position 3 gives the first block and `from`
        // 2. At position 0 nothing lies before, and the result is a null cursor.
        QTextBlock block = document->findBlock(position - 1);
        for (int from = position - 1 - block.position(); block.isValid();
             block = block.previous(), from = block.length()) {
            const int start = term.lastIndexIn(block.text(), from);
            if (start >= 0)
                return selection(document, block.position() + start, term.length());
        }
    }
    return QTextCursor();
}

QTextCursor Find::findInDocument(QTextDocument *document, int position) const
{
    return search(document, position, true);
}

void Find::find(bool forward)
{
    FindHistory::add(termCombo, searchHistory);
    QPlainTextEdit *editor = currentEditor();
    if (!editor)
        return;
    QTextDocument *document = editor->document();
    const QTextCursor cursor = editor->textCursor();
    // Starting beyond the selection on the side of the search keeps a repeated find from stopping
    // at the match already selected.
    QTextCursor match = search(document, forward ? cursor.selectionEnd() : cursor.selectionStart(), forward);
    // The second pass covers the whole document, so a sole match that is already selected is found
    // again. Backwards it starts at characterCount(), which counts the final separator and so is
    // at least 1.
    if (match.isNull() && wrapCheck->isChecked())
        match = search(document, forward ? 0 : document->characterCount(), forward);
    if (match.isNull())
        return;
    // Moving the cursor detaches an editor still attached from the last hit, through
    // findCursorPosChanged(). attach() must therefore follow the move, or the replace button would
    // end up disabled.
    editor->setTextCursor(match);
    editor->ensureCursorVisible();
    attach(editor);
}

void Find::findButtonClicked()
{
    find(!backwardRadio->isChecked());
}

// Replacing --------------------------------------------------------------------

void Find::replaceFindClicked()
{
    // Return in the replace field also leads here, even while the button is disabled.
    if (!replaceWidget->replaceFindButton->isEnabled())
        return;
    FindHistory::add(replaceWidget->replaceCombo, replaceHistory);
    QPlainTextEdit *editor = currentEditor();
    if (!editor || !editor->textCursor().hasSelection())
        return;
    editor->insertPlainText(replaceWidget->replaceCombo->currentText());
    // Should the search below find nothing, the editor stays detached, and another click cannot
    // replace a selection that is no hit.
    detachEditor();
    findButtonClicked();
}

void Find::replaceAllClicked()
{
    const QString replacement = replaceWidget->replaceCombo->currentText();
    if (replacement == termCombo->currentText())
        return;
    FindHistory::add(termCombo, searchHistory);
    FindHistory::add(replaceWidget->replaceCombo, replaceHistory);
    QPlainTextEdit *editor = currentEditor();
    if (!editor)
        return;
    // Every match of the text as it stands, replaced from the last one up in
    // one edit: one change for the document to scan and one step to undo, and
    // a replacement is never searched again.
    QTextDocument *document = editor->document();
    // Plain positions suffice because of the order of replacing: with matches at [0, 3) and [10,
    // 13) and a replacement of 5 characters, changing the second first leaves the first where it
    // was. The direction and wrap options play no part here.
    QVector<QPair<int, int>> matches;
    for (QTextCursor match = findInDocument(document, 0); !match.isNull();
         match = findInDocument(document, match.selectionEnd()))
        matches.append({match.selectionStart(), match.selectionEnd()});
    if (matches.isEmpty())
        return;
    // A QTextCursor is adjusted by edits to its document, so this copy still marks the user's
    // place after the replacements, although the text before it may have changed length.
    const QTextCursor remembered = editor->textCursor();
    QTextCursor edit(document);
    edit.beginEditBlock();
    for (auto match = matches.crbegin(); match != matches.crend(); ++match) {
        edit.setPosition(match->first);
        edit.setPosition(match->second, QTextCursor::KeepAnchor);
        edit.insertText(replacement);
    }
    edit.endEditBlock();
    editor->setTextCursor(remembered);
}

// Scope and the project search ---------------------------------------------------

void Find::fileProjectMode(bool f)
{
    // The project bar's close button is connected to this slot as well. Unchecking the scope
    // button then calls the slot again through toggled, this time with the scope button as sender,
    // so it goes no deeper.
    if (sender() == projectSearchBar->closeButton)
        scopeToolButton->setChecked(false);
    scopeToolButton->setText(f ? tr("Project") : tr("File"));
    scopeToolButton->setArrowType(f ? Qt::UpArrow : Qt::DownArrow);
}

void Find::findScopeClicked()
{
    // isHidden() asks about the bar's own state; isVisible() would also be false while a parent is
    // not shown.
    if (projectSearchBar->isHidden()) {
        projectSearchBar->show();
    } else {
        results->clearLayout();
        projectSearchBar->hide();
    }
}

void Find::closeButtonClicked()
{
    replaceWidget->hide();
    projectSearchBar->clearButtonClicked();
    // Hiding the project bar also decides the fate of a search still running: showProjectHits()
    // discards its rows.
    projectSearchBar->hide();
    hide();
    // Called directly because setChecked() emits toggled only when the state changes.
    fileProjectMode(false);
    scopeToolButton->setChecked(false);
}

bool Find::eventFilter(QObject *watched, QEvent *event)
{
    // What the bars' fields leave of a key comes up to the bar.
    if (event->type() != QEvent::KeyPress || static_cast<QKeyEvent *>(event)->key() != Qt::Key_Escape)
        return QToolBar::eventFilter(watched, event);
    // Closing hides the field that had the focus, so it is handed to the current page, and the key
    // counts as handled.
    closeButtonClicked();
    if (MainWindowPage *page = mainWindow->currentPage())
        page->setFocus(Qt::OtherFocusReason);
    return true;
}

void Find::clearResults()
{
    results->clearLayout();
}

// Takes the documents' text as it stands in the editor, edits included. Collecting it before the
// search starts keeps the other thread away from the documents.
QHash<QString, QString> Find::openTexts() const
{
    QHash<QString, QString> texts;
    for (MainWindowPage *page : mainWindow->pages()) {
        auto *source = qobject_cast<FlowChart *>(page);
        if (FlowDocument *document = source ? source->flowDocument() : nullptr)
            texts.insert(document->path(), document->text());
    }
    return texts;
}

void Find::findOverProjectClicked()
{
    FindHistory::add(termCombo, searchHistory);
    if (!results->isHidden())
        projectSearchBar->clearButtonClicked();
    PXProject *project = mainWindow->project();
    if (!project)
        return;
    ProjectSearch::Request request;
    const QFileInfo folder(project->projectDirectory());
    // canonicalFilePath() resolves symbolic links but is empty for a folder that does not exist;
    // the absolute path serves then.
    request.projectDirectory = folder.canonicalFilePath().isEmpty() ? folder.absoluteFilePath() : folder.canonicalFilePath();
    request.term = termCombo->currentText();
    request.caseSensitive = caseCheck->isChecked();
    request.wholeWord = wholeWordCheck->isChecked();
    request.fileMask = projectSearchBar->fileMaskEdit->text();
    request.openTexts = openTexts();
    if (projectSearchCancelled)
        *projectSearchCancelled = true;
    // Each search needs a flag of its own: clearing the old one for reuse could let the superseded
    // search carry on.
    auto cancelled = std::make_shared<std::atomic<bool>>(false);
    projectSearchCancelled = cancelled;
    // Captured by value, so the task reads no widget and outlives this call. From here on the
    // watcher follows the new search.
    projectSearch.setFuture(QtConcurrent::run([request, cancelled] {
        return std::make_shared<FindResultRows>(ProjectSearch::run(request, cancelled.get()));
    }));
}

void Find::showProjectHits()
{
    // result() returns a copy, here of the shared pointer only, so take() works on the very rows
    // that the search built.
    const std::shared_ptr<FindResultRows> found = projectSearch.result();
    // The search is over, so neither the next one nor the destructor has anything to stop.
    projectSearchCancelled.reset();
    // A search whose bar was closed meanwhile shows nothing.
    if (projectSearchBar->isHidden())
        return;
    results->clearLayout();
    const QList<QTreeWidgetItem *> fileRows = found->take();
    QString note = found->refusal;
    // Notes about files left out take the place of the refusal text. With five notes, the line
    // gives the count 5, the first three notes and "; ...".
    if (!found->notes.isEmpty()) {
        note = tr("%n file(s) not searched: ", nullptr, found->notes.size())
               + QStringList(found->notes.mid(0, namedLeftOut)).join(QStringLiteral("; "))
               + (found->notes.size() > namedLeftOut ? QStringLiteral("; ...") : QString());
    }
    if (!fileRows.isEmpty()) {
        auto *tree = new QTreeWidget;
        tree->setHeaderHidden(true);
        tree->setUniformRowHeights(true);
        tree->setItemDelegate(new FindItemDelegate(tree));
        // The tree owns the rows from here on.
        tree->addTopLevelItems(fileRows);
        results->setResultTree(tree);
    }
    results->setNote(note, found->notes.join(QLatin1Char('\n')));
    // A search that was refused, or found nothing but left files out, thus still tells the user
    // why.
    if (!note.isEmpty())
        results->showInSplitter();
}
