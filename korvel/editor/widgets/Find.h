#pragma once

#include "workbench/PageFindBars.h"

#include <QFutureWatcher>
#include <QPlainTextEdit>
#include <QPointer>
#include <QTextCursor>
#include <QToolBar>

#include <atomic>
#include <memory>

class FindOverProject;
class FindResult;
class FindResultRows;
class MainWindow;
class QCheckBox;
class QComboBox;
class QRadioButton;
class QTextDocument;
class QToolButton;
class ReplaceWidget;
class TermMatcher;

// The find bar over the pages: finds the term in the current source page's
// editor forwards or backwards, with the case, whole-word and wrap options;
// drives the replace bar below it (Replace/Find, Replace all) and, through its
// scope button, the project-wide search bar and its result pane. On any other
// page the commands only record their texts in the histories.
//
// Replace/Find is enabled exactly while the editor's selection is a match the
// bar has just found (or the selection the bar was opened with): moving the
// cursor, editing the term or switching pages lets go of the editor.
//
// The project search runs on a worker thread, so the window keeps answering;
// its hits replace the result pane's tree when it ends.
class Find : public QToolBar, public PageFindBars
{
    Q_OBJECT
public:
    Find(MainWindow *window, ReplaceWidget *replaceBar, FindOverProject *projectBar, FindResult *resultPane);
    ~Find() override;

    // Builds the bars for the window and hands them to it.
    static Find *install(MainWindow *window);

    // PageFindBars
    QToolBar *findBar() const override { return const_cast<Find *>(this); }
    QToolBar *replaceBar() const override;
    QToolBar *projectBar() const override;
    QWidget *resultPane() const override;
    QAbstractButton *scopeButton() const override;
    void showFor() override;
    void detachEditor() override;
    void findNext() override { find(true); }
    void findPrevious() override { find(false); }
    void clearResults() override;

    void find(bool forward);
    // The first match at or after position, forward, with the bar's options;
    // null when there is none.
    QTextCursor findInDocument(QTextDocument *document, int position) const;
    // The editor the last match was found in; null when the bar let go of it.
    QPlainTextEdit *attachedEditorOf() const { return attachedEditor; }
    bool isSearchingProject() const { return projectSearch.isRunning(); }

    QComboBox *termCombo;
    QToolButton *scopeToolButton;
    QCheckBox *caseCheck;
    QCheckBox *wholeWordCheck;
    QCheckBox *wrapCheck;
    QRadioButton *backwardRadio;
    QRadioButton *forwardRadio;

public slots:
    void fileProjectMode(bool f);
    void replaceFindClicked();
    void replaceAllClicked();
    void findButtonClicked();
    void findOverProjectClicked();

protected:
    // Escape in the find bar or the replace bar closes the bars and gives the
    // keyboard back to the page.
    bool eventFilter(QObject *watched, QEvent *event) override;

private slots:
    void findScopeClicked();
    void closeButtonClicked();
    void findTermChanged(const QString &newText);
    void findCursorPosChanged();
    void showProjectHits();

private:
    MainWindow *mainWindow;
    FindResult *results;
    FindOverProject *projectSearchBar;
    ReplaceWidget *replaceWidget;
    QPointer<QPlainTextEdit> attachedEditor;
    QFutureWatcher<std::shared_ptr<FindResultRows>> projectSearch;
    std::shared_ptr<std::atomic<bool>> projectSearchCancelled;

    TermMatcher matcher() const;
    // The code editor of the current page when it is a source page.
    QPlainTextEdit *currentEditor() const;
    void attach(QPlainTextEdit *editor);
    // The match nearest the position in the direction, on the lines from it on; null for none.
    QTextCursor search(QTextDocument *document, int position, bool forward) const;
    // The texts of the documents that source pages show, by path.
    QHash<QString, QString> openTexts() const;
};
