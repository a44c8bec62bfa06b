#pragma once

#include "workbench/MainWindowFilePage.h"

#include <QPointer>

class FlowDocument;
class FlowScene;
class FlowView;
class FlowTextEdit;
class LineNumbersPanel;
class PXProject;
class QLabel;
class QSplitter;
class QVBoxLayout;

// The page of a C or Ada source file. It shows the project's document of the
// file (the model keeps it while the project is open, so its text, undo
// history and functions outlive the page) in a code editor with line numbers
// and the error band, in the font of the settings. Tab inserts spaces to the
// next tab stop and Ctrl+Tab goes to the window; the status label shows the
// cursor's line and column. Closing with unsaved changes asks first: Yes
// saves, No takes what the user typed out of the document (the model's edits
// stay, saved with the system), Cancel keeps the page.
// A file that could not be read whole is said so above the editor. Left of the
// editor the page keeps a flow-chart view of a sample chart, hidden.
class FlowChart : public MainWindowFilePage
{
    Q_OBJECT
public:
    // The page factory of the source suffixes.
    static MainWindowPage *create(MainWindow *mainWindow, PXProject *project, const QString &path,
                                  const QString &extra);
    // Without a project the page keeps a document of its own.
    FlowChart(MainWindow *mainWindow, PXProject *project, const QString &path, const QString &extra);
    ~FlowChart() override;

    FlowTextEdit *codeEditor() const { return editor; }
    FlowDocument *flowDocument() const;

    bool eventFilter(QObject *watched, QEvent *event) override;
    void activate() override;
    void undo() override;
    void redo() override;
    void cut() override;
    void copy() override;
    void paste() override;
    void deleteSelected() override;
    void selectAll() override;
    void save() override;
    void contextHelp() override;

public slots:
    // The cursor's line and column in the status label, while the page is active.
    void showLineNumber();
    // The editor font from the settings; the cursor goes to the end of the text.
    void changeFont();

protected:
    void closeEvent(QCloseEvent *event) override;

private:
    FlowTextEdit *editor;
    QVBoxLayout *pageLayout;
    QSplitter *splitter;
    FlowView *chartView;
    QPointer<FlowDocument> document;
    LineNumbersPanel *lineNumbersPanel;
    QLabel *lossNotice;
    FlowScene *chartScene;

    // The hidden chart view, first in the splitter.
    void buildChart();
    bool isActive() const;
    // Undo, Redo, Save, Cut and Copy as the editor and the document stand.
    void followEditor();
    void insertSoftTab();
    void showLoss();
};
