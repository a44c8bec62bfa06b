// The source page in the main window: soft tabs, the line and column, the close
// question, the shared document and its undo history, the font, the actions.
#include "PromptRecorder.h"
#include "SystemFixture.h"
#include "WorkbenchTestSupport.h"
#include "editor/FlowDocument.h"
#include "editor/widgets/FlowChart.h"
#include "editor/widgets/FlowTextEdit.h"
#include "editor/widgets/LineNumbersPanel.h"
#include "project/PXWorkbench.h"

#include <QAction>
#include <QLabel>
#include <QPointer>
#include <QStandardItemModel>
#include <QtTest>

namespace {

// The form in which the prompt recorder keeps a question: kind, title and text, parted by bars. It
// is compared as a whole, so the path must be the full one and the wording exact.
QString closeQuestion(const QString &path)
{
    return "question|Korvel|File " + path + " has been modified.\nDo you want to save your changes?";
}

// Read without text mode, so line ends and null bytes are compared as they lie on disk. A file
// that cannot be opened reads as empty and fails against any expected content.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Records the presses of Tab that reach a widget, with their modifiers.
class TabRecorder : public QObject
{
public:
    // Portable key names in order of arrival, for example "Ctrl+Tab".
    QStringList keys;
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::KeyPress && static_cast<QKeyEvent *>(event)->key() == Qt::Key_Tab) {
            auto *key = static_cast<QKeyEvent *>(event);
            // Key and modifiers are joined into one number because that is what a key sequence is
            // built from.
            keys << QKeySequence(int(key->modifiers()) | key->key()).toString();
        }
        // Returning false lets the event go on, so the recorder only listens and does not change
        // where the key ends up.
        return false;
    }
};

} // namespace

// A main window and an open project with its source files.
struct PageFixture
{
    // The order of the members matters: they are destroyed in reverse, so the window and its pages
    // go before the project files and before the recorder that answers their prompts.
    PromptRecorder prompt;
    SystemFixture files;
    // Set by files.open() and not deleted here.
    PXProject *project = nullptr;
    MainWindow window;

    PageFixture()
    {
        // Written before the project is opened, so the source is there from the start.
        files.writeFile("Source/node.c", "int first;\nint second;\n");
        project = files.open("<system rtosDir=\"@RTOS@\" version=\"1.8.0\"/>");
        window.resize(800, 600);
        // Focus and visibility, which several tests check, need a window that is shown.
        window.show();
    }

    QString path(const QString &relative = QStringLiteral("Source/node.c")) const { return files.path(relative); }

    // A page on the file, added and made active as a click into its editor does.
    FlowChart *open(const QString &relative = QStringLiteral("Source/node.c"), PXProject *of = nullptr)
    {
        // The window is the parent, so a page left open at the end of a test goes with it. Without
        // a project given, the fixture's own is used.
        auto *page = new FlowChart(&window, of ? of : project, path(relative), QString());
        window.addPage(page, true);
        // Puts the focus in the editor, which the tests of the actions and the status label rely
        // on.
        giveFocus(page->codeEditor());
        return page;
    }

    // Closes the page; true when it went.
    bool close(FlowChart *page)
    {
        // Turns null by itself when the page is deleted, so the result can be read without
        // touching a page that may be gone.
        QPointer<FlowChart> watched(page);
        page->close();
        // A page that accepts the close is deleted later, through an event. Sending such events
        // here makes it happen before the result is read; after Cancel there is nothing to send
        // and the page stays.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return !watched;
    }

    // The text keeps its tab characters, so expected values need them too.
    QString label() const { return window.statusLabel()->text(); }
    bool enabled(MainWindow::Action action) const { return window.action(action)->isEnabled(); }
};

// Tests one source page at a time against its document, the file on disk, the window's actions and
// the recorded prompts. Most tests build a PageFixture, open a page through it, act on the editor
// or the document and compare the results. Documents belong to the project and not to the page, so
// several tests close a page and go on using its document.
class TestFlowChart : public QObject
{
    Q_OBJECT
private slots:
    // The settings are one shared instance for the whole run, so a tab width or font set by one
    // test would otherwise reach the next.
    void init() { clearSettings(); }
    void aTabInsertsSpacesToTheNextStop_data();
    void aTabInsertsSpacesToTheNextStop();
    void ctrlTabGoesToTheWindowOtherTabsToTheEditor();
    void theStatusLabelShowsLineAndColumn();
    void closingAsksAboutUnsavedChanges_data();
    void closingAsksAboutUnsavedChanges();
    void anUnmodifiedPageClosesWithoutAsking();
    void aModifiedPageWhoseFileWasDeletedStillAsks();
    void reopeningSharesTheDocumentAndItsUndoHistory();
    void onlyTheActivePageDrivesTheActions();
    void theFontComesFromTheSettings();
    void theErrorLineReachesTheEditor();
    void aFileNotReadWholeIsSaidSo();
    void theNoticeTakesTheHeightOfItsText_data();
    void theNoticeTakesTheHeightOfItsText();
    void aDocumentTakenAwayClosesItsPage();
    void twoSpellingsOfOneFileShareTheDocument();
    void theModelEditsThroughTheCodeEditor();
    void anErrorListRowOpensTheSourcePageAtItsLine();
};

// column is where the cursor or the selection starts, selected is the length of the selection, and
// line is the first line after one press of Tab.
void TestFlowChart::aTabInsertsSpacesToTheNextStop_data()
{
    QTest::addColumn<int>("width");
    QTest::addColumn<int>("column");
    QTest::addColumn<int>("selected");
    QTest::addColumn<QString>("line");
    QTest::newRow("column 0, width 4") << 4 << 0 << 0 << "    int first;";
    // The next stop after column 5 is 8, so three spaces go in after "int f".
    QTest::newRow("column 5, width 4") << 4 << 5 << 0 << "int f   irst;";
    // Column 8 is a stop already, so Tab goes on to 12 with four spaces and not with none.
    QTest::newRow("column 8, width 4") << 4 << 8 << 0 << "int firs    t;";
    // Stops at multiples of 3: from 4 to 6 takes two spaces, which join the one already in the
    // text.
    QTest::newRow("column 4, width 3") << 3 << 4 << 0 << "int   first;";
    // "first" is replaced, and the stop is counted from column 4 where it began, giving four
    // spaces after the existing one.
    QTest::newRow("over a selection, from its start") << 4 << 4 << 5 << "int     ;";
    QTest::newRow("width 0 counts as 1") << 0 << 3 << 0 << "int  first;";
    // From column 3 to the stop at 32 takes 29 spaces. Without the limit this width would ask for
    // a line of two thousand million characters.
    QTest::newRow("two thousand million counts as 32")
        << 2000000000 << 3 << 0 << "int" + QString(29, ' ') + " first;";
}

void TestFlowChart::aTabInsertsSpacesToTheNextStop()
{
    QFETCH(int, width);
    QFETCH(int, column);
    QFETCH(int, selected);
    QFETCH(QString, line);
    // Set before the fixture is made, so the page opens with this width.
    PXSettings::instance()->setTabSpacer(width);
    PageFixture fixture;
    FlowChart *page = fixture.open();
    QTextCursor cursor(page->flowDocument());
    cursor.setPosition(column);
    // The first call sets the anchor and this one moves only the position. With selected at 0 it
    // leaves a plain cursor.
    cursor.setPosition(column + selected, QTextCursor::KeepAnchor);
    page->codeEditor()->setTextCursor(cursor);
    QTest::keyClick(page->codeEditor(), Qt::Key_Tab);
    QCOMPARE(page->flowDocument()->firstBlock().text(), line);
    // Covers the whole document, so a tab character inserted on another line would show as well.
    QVERIFY(!page->flowDocument()->toPlainText().contains('\t'));
}

void TestFlowChart::ctrlTabGoesToTheWindowOtherTabsToTheEditor()
{
    PageFixture fixture;
    FlowChart *page = fixture.open();
    TabRecorder parent;
    // A key press that the editor and the page leave unhandled goes on to the parent, so the
    // filter sees just the presses that got past them.
    page->parentWidget()->installEventFilter(&parent);
    const QString text = page->flowDocument()->toPlainText();
    QTest::keyClick(page->codeEditor(), Qt::Key_Tab, Qt::ControlModifier);
    QCOMPARE(page->flowDocument()->toPlainText(), text);
    QCOMPARE(parent.keys, QStringList{"Ctrl+Tab"});
    // Shift and Alt with Tab insert no spaces: the source has only single spaces, so any pair of
    // them would come from the key.
    for (Qt::KeyboardModifier modifier : {Qt::ShiftModifier, Qt::AltModifier}) {
        QTest::keyClick(page->codeEditor(), Qt::Key_Tab, modifier);
        QVERIFY(!page->flowDocument()->toPlainText().contains("  "));
    }
    // Still the single entry from before, so the two other presses ended below the parent.
    QCOMPARE(parent.keys, QStringList{"Ctrl+Tab"});
}

void TestFlowChart::theStatusLabelShowsLineAndColumn()
{
    PageFixture fixture;
    FlowChart *page = fixture.open();
    // A page opens at the end of its text.
    QCOMPARE(page->codeEditor()->textCursor().position(), page->flowDocument()->characterCount() - 1);
    // The closing line break of the text opens an empty third line, so the end of the text is its
    // first column.
    QCOMPARE(fixture.label(), QString("Ln 3\tCol 1\t"));
    page->codeEditor()->moveCursor(QTextCursor::Start);
    QCOMPARE(fixture.label(), QString("Ln 1\tCol 1\t"));
    QTextCursor cursor = page->codeEditor()->textCursor();
    // The position is 11 + 2 = 13, two characters into the second line. The label counts columns
    // from 1 and so shows 3.
    cursor.setPosition(QString("int first;\nin").size());
    page->codeEditor()->setTextCursor(cursor);
    QCOMPARE(fixture.label(), QString("Ln 2\tCol 3\t"));
}

// closed tells whether the page went, file is what is on disk afterwards, and text and modified
// describe the document, which outlives the page. Typed text goes in before the first line, and
// the model's edit turns the first "int" into "long".
void TestFlowChart::closingAsksAboutUnsavedChanges_data()
{
    QTest::addColumn<bool>("modelEdit");
    QTest::addColumn<bool>("typed");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("modified");
    QTest::newRow("Yes saves") << false << true << int(PXPrompt::Yes) << true
                               << QByteArray("int mine;\nint first;\nint second;\n")
                               << "int mine;\nint first;\nint second;\n" << false;
    QTest::newRow("No reads the file back") << false << true << int(PXPrompt::No) << true
                                            << QByteArray("int first;\nint second;\n")
                                            << "int first;\nint second;\n" << false;
    QTest::newRow("Cancel stays") << false << true << int(PXPrompt::Cancel) << false
                                  << QByteArray("int first;\nint second;\n")
                                  << "int mine;\nint first;\nint second;\n" << true;
    // The model edited the source (a rename's call) before the page showed it:
    // No takes out only what was typed; the model's edit stays, to be saved
    // with the system.
    QTest::newRow("model edit, typed, Yes") << true << true << int(PXPrompt::Yes) << true
                                            << QByteArray("int mine;\nlong first;\nint second;\n")
                                            << "int mine;\nlong first;\nint second;\n" << false;
    // The disk keeps "int first;" because nothing was saved, while the document falls back to the
    // model's "long first;" and so stays modified.
    QTest::newRow("model edit, typed, No") << true << true << int(PXPrompt::No) << true
                                           << QByteArray("int first;\nint second;\n")
                                           << "long first;\nint second;\n" << true;
    QTest::newRow("model edit, untyped, Yes") << true << false << int(PXPrompt::Yes) << true
                                              << QByteArray("long first;\nint second;\n")
                                              << "long first;\nint second;\n" << false;
    // Nothing was typed, so No has nothing to take out and the document stays as the model left
    // it.
    QTest::newRow("model edit, untyped, No") << true << false << int(PXPrompt::No) << true
                                             << QByteArray("int first;\nint second;\n")
                                             << "long first;\nint second;\n" << true;
}

void TestFlowChart::closingAsksAboutUnsavedChanges()
{
    QFETCH(bool, modelEdit);
    QFETCH(bool, typed);
    QFETCH(int, answer);
    QFETCH(bool, closed);
    QFETCH(QByteArray, file);
    QFETCH(QString, text);
    QFETCH(bool, modified);
    PageFixture fixture;
    // Taken from the project before any page exists. The guarded pointer would turn null if
    // closing the page deleted the document.
    QPointer<FlowDocument> document = fixture.project->system()->watchSourceFile(fixture.path(), QString());
    if (modelEdit)
        document->writeForModel({{0, 3, "long"}});
    FlowChart *page = fixture.open();
    QCOMPARE(page->flowDocument(), document.data());
    // A page of a modified document is marked from the start.
    QCOMPARE(fixture.window.pageTabs()->tabText(0), modelEdit ? QString("node.c*") : QString("node.c"));
    // A new cursor stands at 0, which puts the line at the top of the text. The edit goes straight
    // to the document, as the page is expected to notice it there.
    if (typed)
        QTextCursor(document).insertText("int mine;\n");
    // Each data row has at least one edit, so the close question is due in every one of them.
    QVERIFY(page->isModified());
    fixture.prompt.answer = PXPrompt::Answer(answer);
    QCOMPARE(fixture.close(page), closed);
    // Exactly one question, whatever the answer.
    QCOMPARE(fixture.prompt.calls, QStringList{closeQuestion(fixture.path())});
    QCOMPARE(contentOf(fixture.path()), file);
    // The document stays with the project, whatever became of the page.
    QVERIFY(document);
    QCOMPARE(document->toPlainText(), text);
    QCOMPARE(document->isModified(), modified);
    // The mark follows the page: it is cleared by a close that went through and kept after Cancel.
    QCOMPARE(document->isOpenInEditor(), !closed);
    // Null in the Cancel row too, although the page is still there: a page added with addPage() is
    // not one that filePage() finds by its path.
    QCOMPARE(fixture.window.filePage(fixture.path()), static_cast<MainWindowPage *>(nullptr));
}

void TestFlowChart::anUnmodifiedPageClosesWithoutAsking()
{
    PageFixture fixture;
    QVERIFY(fixture.close(fixture.open()));
    QCOMPARE(fixture.prompt.calls, QStringList());
}

void TestFlowChart::aModifiedPageWhoseFileWasDeletedStillAsks()
{
    PageFixture fixture;
    FlowChart *page = fixture.open();
    QTextCursor(page->flowDocument()).insertText("int mine;\n");
    // Removed behind the page's back. The unsaved text now exists only in the document, so closing
    // without a question would lose it.
    QFile::remove(fixture.path());
    fixture.prompt.answer = PXPrompt::Cancel;
    QVERIFY(!fixture.close(page));
    // The wording is the same as for a file that still exists.
    QCOMPARE(fixture.prompt.calls, QStringList{closeQuestion(fixture.path())});
    // Saving writes the file anew.
    fixture.prompt.answer = PXPrompt::Yes;
    QVERIFY(fixture.close(page));
    QCOMPARE(contentOf(fixture.path()), QByteArray("int mine;\nint first;\nint second;\n"));
}

void TestFlowChart::reopeningSharesTheDocumentAndItsUndoHistory()
{
    PageFixture fixture;
    FlowChart *first = fixture.open();
    FlowDocument *document = first->flowDocument();
    // A page opens with its cursor at the end, and the typed text is expected before the first
    // line.
    first->codeEditor()->moveCursor(QTextCursor::Start);
    QTest::keyClicks(first->codeEditor(), "abc");
    fixture.prompt.answer = PXPrompt::Yes;
    QVERIFY(fixture.close(first));
    QCOMPARE(contentOf(fixture.path()), QByteArray("abcint first;\nint second;\n"));

    FlowChart *second = fixture.open();
    // Comparing with the old pointer works because the project keeps the document after the page
    // is deleted.
    QCOMPARE(second->flowDocument(), document);
    QVERIFY(document->isOpenInEditor());
    QVERIFY(fixture.enabled(MainWindow::Undo));
    // Undoes typing done in the page that is gone. The three letters went in as one run and come
    // out in one step.
    fixture.window.action(MainWindow::Undo)->trigger();
    QCOMPARE(document->toPlainText(), QString("int first;\nint second;\n"));
    // The text was saved with "abc", so undoing past that point makes the document differ from the
    // file again, and Save is enabled with it.
    QVERIFY(second->isModified());
    QVERIFY(fixture.enabled(MainWindow::Save));
    QVERIFY(fixture.enabled(MainWindow::Redo));
}

// The actions follow the page's editor and document while the page is active,
// and pages gone or in the background leave them alone.
void TestFlowChart::onlyTheActivePageDrivesTheActions()
{
    PageFixture fixture;
    FlowChart *page = fixture.open();
    FlowDocument *document = page->flowDocument();
    for (MainWindow::Action action : {MainWindow::Paste, MainWindow::Delete, MainWindow::SelectAll})
        QVERIFY(fixture.enabled(action));
    QVERIFY(!fixture.enabled(MainWindow::Save));
    // Both need a selection, and a page just opened has none.
    QVERIFY(!fixture.enabled(MainWindow::Cut) && !fixture.enabled(MainWindow::Copy));
    page->codeEditor()->selectAll();
    QVERIFY(fixture.enabled(MainWindow::Cut) && fixture.enabled(MainWindow::Copy));
    // The whole text is selected, so one letter replaces it and the saved file holds just "x".
    QTest::keyClick(page->codeEditor(), Qt::Key_X);
    QVERIFY(fixture.enabled(MainWindow::Save) && fixture.enabled(MainWindow::Undo));
    fixture.window.action(MainWindow::Save)->trigger();
    QCOMPARE(contentOf(fixture.path()), QByteArray("x"));
    QVERIFY(!fixture.enabled(MainWindow::Save));

    // Opened and closed twice, then another page active: a change of the
    // document reaches no action.
    QVERIFY(fixture.close(page));
    // The second round would show connections that pile up or outlive their page.
    QVERIFY(fixture.close(fixture.open()));
    auto *other = new TestPage(&fixture.window, "Other");
    fixture.window.addPage(other, true);
    // The focus makes the other page the active one, so from here the actions belong to it.
    giveFocus(other->edit);
    // Turned off by hand for a known start: if the edit below still reached the action, Save would
    // come on again.
    fixture.window.action(MainWindow::Save)->setEnabled(false);
    QTextCursor(document).insertText("y");
    QVERIFY(!fixture.enabled(MainWindow::Save));
}

void TestFlowChart::theFontComesFromTheSettings()
{
    PageFixture fixture;
    FlowChart *page = fixture.open();
    QCOMPARE(page->codeEditor()->font().family(), PXSettings::instance()->font().family());
    const QFont larger(QStringLiteral("DejaVu Sans Mono"), 19);
    // Taken before the change, to compare with the width at the larger size.
    const int width = page->findChild<LineNumbersPanel *>()->width();
    // Set while the page is open, so the change has to reach the editor, the document and the
    // number panel without reopening.
    PXSettings::instance()->setFont(larger);
    QCOMPARE(page->codeEditor()->font().pointSize(), 19);
    QCOMPARE(page->flowDocument()->defaultFont().pointSize(), 19);
    QCOMPARE(page->findChild<LineNumbersPanel *>()->font().pointSize(), 19);
    // The panel's width has to follow the font, or the larger digits would not fit.
    QVERIFY(page->findChild<LineNumbersPanel *>()->width() > width);
}

void TestFlowChart::theErrorLineReachesTheEditor()
{
    // Set before the page is made, since the line under test is the editor's error line.
    PXSettings::instance()->setShowError(true);
    PageFixture fixture;
    fixture.files.writeFile("Source/broken.c", "int a;\n)\nint b;\n");
    FlowChart *page = fixture.open("Source/broken.c");
    // Parsed directly, so the test does not depend on when the document would parse by itself.
    page->flowDocument()->parse();
    QCOMPARE(page->codeEditor()->errorLine(), 2);
    QVERIFY(fixture.close(page));
    // A page opened again shows the line at once.
    QCOMPARE(fixture.open("Source/broken.c")->codeEditor()->errorLine(), 2);
}

void TestFlowChart::aFileNotReadWholeIsSaidSo()
{
    PageFixture fixture;
    // The size is 7 + 1 + 7 = 15 bytes. It has to be given because the data holds a null byte, at
    // which the constructor would stop.
    fixture.files.writeFile("Source/nul.c", QByteArray("int a;\n\0int b;\n", 15));
    FlowChart *page = fixture.open("Source/nul.c");
    auto *notice = page->findChild<QLabel *>();
    QVERIFY(notice->isVisible());
    QCOMPARE(notice->text(), page->flowDocument()->lossDescription());
    // An unmodified page has Save disabled, so the text is edited first.
    QTextCursor(page->flowDocument()).insertText("int c;\n");
    // No leaves the file byte for byte as it was, including the part the document did not read.
    fixture.prompt.answer = PXPrompt::No;
    fixture.window.action(MainWindow::Save)->trigger();
    QCOMPARE(fixture.prompt.calls.size(), 1);
    QVERIFY(fixture.prompt.calls.first().endsWith("Save it all the same?"));
    QCOMPARE(contentOf(fixture.path("Source/nul.c")), QByteArray("int a;\n\0int b;\n", 15));
    // Yes writes what the document holds, so the null byte and "int b;" after it are gone from the
    // file. File and document then agree and the notice disappears.
    fixture.prompt.answer = PXPrompt::Yes;
    fixture.window.action(MainWindow::Save)->trigger();
    QCOMPARE(contentOf(fixture.path("Source/nul.c")), QByteArray("int c;\nint a;\n"));
    QVERIFY(!notice->isVisible());
}

void TestFlowChart::theNoticeTakesTheHeightOfItsText_data()
{
    QTest::addColumn<int>("windowWidth");
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("oneLine");
    // Wide enough for the notice to fit on one line; at 600 the text has to wrap.
    QTest::newRow("wide") << 2600 << "Source" << true;
    QTest::newRow("narrow") << 600 << "Source" << false;
    // A node's folder of a name as long as may be: no line can break it, and the
    // window keeps its width.
    QTest::newRow("narrow, a long name") << 600 << "Source/N" + QString(232, 'x') << false;
}

// The editor below takes the rest of the page.
void TestFlowChart::theNoticeTakesTheHeightOfItsText()
{
    QFETCH(int, windowWidth);
    QFETCH(QString, folder);
    QFETCH(bool, oneLine);
    PageFixture fixture;
    fixture.window.resize(windowWidth, 700);
    // The resize may take effect only after some events, and the later width checks need it done.
    QTRY_COMPARE(fixture.window.width(), windowWidth);
    // The byte e9 followed by a space is not valid UTF-8, which brings up the notice.
    fixture.files.writeFile(folder + "/latin1.c", "/* Caf\xe9 */\nint a;\n");
    FlowChart *page = fixture.open(folder + "/latin1.c");
    auto *notice = page->findChild<QLabel *>();
    QTRY_VERIFY(notice->isVisible() && notice->width() > 0);
    QCoreApplication::processEvents();
    // A long text in the notice must wrap within the page and not push the window wider.
    QCOMPARE(fixture.window.width(), windowWidth);
    QCOMPARE(notice->toolTip(), notice->text());
    // heightForWidth() gives the height of the wrapped text at this width, so a greater height
    // would be empty space and a smaller one would cut lines off.
    QCOMPARE(notice->height(), notice->heightForWidth(notice->width()));
    const QMargins margins = notice->contentsMargins();
    // With the margins taken off, anything under two line heights can only be a single line.
    if (oneLine)
        QVERIFY(notice->height() - margins.top() - margins.bottom() < 2 * notice->fontMetrics().lineSpacing());
    // The two heights add up to the page, so there is neither a gap nor an overlap between notice
    // and editor.
    QCOMPARE(page->codeEditor()->height() + notice->height(), page->height());
}

void TestFlowChart::aDocumentTakenAwayClosesItsPage()
{
    PageFixture fixture;
    QPointer<FlowChart> page = fixture.open();
    // The unsaved text makes the case strict: a page whose document is removed closes without a
    // question even when modified.
    QTextCursor(page->flowDocument()).insertText("int mine;\n");
    fixture.project->system()->removeSourceFile(fixture.path());
    // The page is deleted through a posted event, which has to be sent before the check.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!page);
    QCOMPARE(fixture.prompt.calls, QStringList());
}

void TestFlowChart::twoSpellingsOfOneFileShareTheDocument()
{
    PageFixture fixture;
    // A link to the folder gives the same file a second path.
    QVERIFY(QFile::link(fixture.path("Source"), fixture.path("Linked")));
    FlowChart *page = fixture.open("Linked/node.c");
    // Asking by the plain path has to give the page's document. A second one would let two texts
    // of one file overwrite each other when saved.
    QCOMPARE(page->flowDocument(), fixture.project->system()->watchSourceFile(fixture.path(), QString()));
    QCOMPARE(page->flowDocument(),
             fixture.project->system()->watchSourceFile(fixture.path("Source/../Source/node.c"), QString()));
}

// Opened for the model through the window, the page hands over its code editor.
void TestFlowChart::theModelEditsThroughTheCodeEditor()
{
    PageFixture fixture;
    // The window makes its pages through a factory for each suffix, so it needs this one before it
    // can open a source file itself.
    for (const QString &suffix : MainWindow::sourceSuffixes())
        fixture.window.setPageFactory(suffix, FlowChart::create);
    QPlainTextEdit *editor = PXWorkbench::instance()->openFile(fixture.path(), true, QString());
    // Found by path this time, because the window opened the page itself.
    auto *page = qobject_cast<FlowChart *>(fixture.window.filePage(fixture.path()));
    QVERIFY(page);
    QCOMPARE(editor, static_cast<QPlainTextEdit *>(page->codeEditor()));
}

// A double click on a build error shows its line in the source page's editor.
void TestFlowChart::anErrorListRowOpensTheSourcePageAtItsLine()
{
    PageFixture fixture;
    for (const QString &suffix : MainWindow::sourceSuffixes())
        fixture.window.setPageFactory(suffix, FlowChart::create);
    // The rows name files within the window's project.
    QVERIFY(QMetaObject::invokeMethod(&fixture.window, "openProject", Q_ARG(QString, fixture.path("sample.tnx"))));
    // The slot is called by name, and the invocation only tells that it was found. This check
    // tells that the project did open.
    QVERIFY(fixture.window.project());
    QStandardItemModel *errors = fixture.window.errorModel();
    // The columns are message, file and line. The file is relative to the project folder and the
    // line is text counted from 1.
    errors->appendRow({new QStandardItem("error: 'second' redeclared"), new QStandardItem("Source/node.c"),
                       new QStandardItem("2")});
    QVERIFY(QMetaObject::invokeMethod(&fixture.window, "errorsTableDoubleClick",
                                      Q_ARG(QModelIndex, errors->index(0, 0))));
    auto *page = qobject_cast<FlowChart *>(fixture.window.filePage(fixture.path()));
    QVERIFY(page);
    QCOMPARE(page->codeEditor()->textCursor().blockNumber(), 1);
    QCOMPARE(page->codeEditor()->textCursor().positionInBlock(), 0);
    // The focus may arrive only after further events, so it is waited for.
    QTRY_VERIFY(page->codeEditor()->hasFocus());
}

QTEST_MAIN(TestFlowChart)
#include "tst_FlowChart.moc"
