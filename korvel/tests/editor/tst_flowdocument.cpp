/*
 * Checks FlowDocument from the outside: a test writes real bytes into a temporary folder, builds a
 * document on them, and drives it through layouts, parses, cursor edits, saves and changes made
 * behind its back. What the document tells the rest of the program is caught by signal spies and
 * LiveFunctions, while HostRecorder logs its questions and warnings and replies from a prepared
 * list of answers. Nothing is scanned until a layout or a parse is asked for, so tests call
 * documentLayout() or parse() first and then look at the reports. Work left to timers and file
 * notices needs a running event loop, which the waiting macros and processEvents() supply.
 */
#include "editor/FlowDocument.h"
#include "HostRecorder.h"
#include "TestSupport.h"

#include <QDir>
#include <QFileInfo>
#include <QSet>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTimer>
#include <QtTest>

#include <algorithm>

// Lets the enum be a column type for addColumn and QFETCH. The macro specialises a template of
// Qt's, so it has to stand outside any namespace and ahead of the first use.
Q_DECLARE_METATYPE(FlowDocument::Filling)

namespace {

// Names in the order of their reports, with repeats kept, so a definition reported twice fails a
// comparison with a list that has it once. The spy is read and not emptied, so a later call gives
// the whole history again.
QStringList addedNames(const QSignalSpy &spy)
{
    QStringList names;
    for (const QList<QVariant> &arguments : spy)
        names << arguments.at(0).value<FunctionDefinitionInfo>().name;
    return names;
}

// functionRemoved carries just the name, where functionAdded carries a whole
// FunctionDefinitionInfo; hence the plain toString() here.
QStringList removedNames(const QSignalSpy &spy)
{
    QStringList names;
    for (const QList<QVariant> &arguments : spy)
        names << arguments.at(0).toString();
    return names;
}

// Reads without the Text flag, so CR LF and byte-order marks come through as they are on disk. A
// file that cannot be opened gives an empty array, which fails against any content expected not to
// be empty.
QByteArray contentOf(const QString &path)
{
    QFile file(path);
    file.open(QIODevice::ReadOnly);
    return file.readAll();
}

// Replaces the file's content the way other programs often do: a new file
// renamed over the old one.
void replaceByRename(const QString &path, const QByteArray &content)
{
    QFile file(path + ".new");
    file.open(QIODevice::WriteOnly);
    file.write(content);
    // The bytes have to be out of the buffer before the file takes the watched name, or a reader
    // could find it short.
    file.close();
    // QFile::rename does not overwrite an existing file, so the old one goes first. For a moment
    // the path names no file, and a watcher may see that gap too.
    QFile::remove(path);
    QFile::rename(path + ".new", path);
}

// Marks the document modified by an edit that leaves its text as it was.
void touch(FlowDocument &document)
{
    QTextCursor cursor(&document);
    cursor.insertText("x");
    cursor.deletePreviousChar();
    // A failing QVERIFY in a helper leaves the helper and not the test: the failure is recorded,
    // but the caller runs on.
    QVERIFY(document.isModified());
}

// The form in which HostRecorder logs a question: the kind of call, the title and the text, joined
// by bars. %1 takes the file's path. With unsaved edits the document adds one more line, which the
// tests append themselves.
const QString reloadQuestion =
    "askYesNo|Korvel|The file %1 has been modified outside of editor.\nDo you want to reload it?";

} // namespace

// One object serves the whole run, so its temporary folder is shared by all tests and data rows. A
// name used again is simply written over before the next document reads it; missing.c must stay a
// name that no test writes.
class TestFlowDocument : public QObject
{
    Q_OBJECT
private slots:
    // Qt Test calls this before each test function and again before each of its data rows.
    void init();
    void readsTheFile_data();
    void readsTheFile();
    void firstLayoutScansAndTheTimerParses();
    void editsReportRemovalsAtOnceAndAdditionsAtTheParse();
    void formatChangesScanNothing();
    void aChangeDuringAScanIsCaughtUp();
    void anEditGivesWhatAFreshScanGives_data();
    void anEditGivesWhatAFreshScanGives();
    void languageFollowsTheEnding_data();
    void languageFollowsTheEnding();
    void destructionReportsTheRemainingDefinitions();
    void lastTerminalPositionOfADefinition();
    void errorLineFollowsShowError_data();
    void errorLineFollowsShowError();
    void outsideChangesReloadSilentlyWhenNotShown();
    void outsideChangesAskOnceWhenShown();
    void answeringNoKeepsTheEdits();
    void afterNoOnlyAChangeOfBytesAsksAgain_data();
    void afterNoOnlyAChangeOfBytesAsksAgain();
    void aPageClosedDuringTheQuestionReloads();
    void anUnchangedFileAsksNothing();
    void onlyOtherBytesOnDiskAsk_data();
    void onlyOtherBytesOnDiskAsk();
    void theReloadQuestionSaysWhatYesDiscards_data();
    void theReloadQuestionSaysWhatYesDiscards();
    void afterNoTheNextSaveAsksBeforeOverwriting_data();
    void afterNoTheNextSaveAsksBeforeOverwriting();
    void aFileReplacedByRenamingIsStillWatched();
    void aDeletedFileLeavesTheTextAsItIs_data();
    void aDeletedFileLeavesTheTextAsItIs();
    void savingWritesUtf8AndExpandsTabsOutsideLiterals();
    void aTabIsSavedAtMostThirtyTwoWide();
    void anUnmodifiedDocumentWritesNothing();
    void aFailingWriteIsReportedAndKeepsTheEdits();
    void savingKeepsTheFileFormat_data();
    void savingKeepsTheFileFormat();
    void aFileNotReadWholeIsSavedOnlyWhenConfirmed_data();
    void aFileNotReadWholeIsSavedOnlyWhenConfirmed();
    void savingThroughALinkKeepsTheLink();
    void aLargeTextIsScannedInSlices_data();
    void aLargeTextIsScannedInSlices();
    void aDocumentToShowIsFilledAtItsFirstUse_data();
    void aDocumentToShowIsFilledAtItsFirstUse();
    void aDocumentHeldUntilEditedIsAnalysedWithoutItsText_data();
    void aDocumentHeldUntilEditedIsAnalysedWithoutItsText();
    void aFileChangedWhileHeldIsAnalysedAnew();
    void theEventLoopTurnsBetweenParseSlices();

private:
    QString write(const QString &name, const QByteArray &content);
    QTemporaryDir m_dir;
};

void TestFlowDocument::init()
{
    // The spies store functionAdded's argument as a QVariant, which needs the type known at run
    // time. Registering it again for later rows changes nothing.
    qRegisterMetaType<FunctionDefinitionInfo>();
}

// Truncates and rewrites the file in place, so a watcher sees a changed file and not a new one.
// The QFile is flushed and closed as it goes out of scope, before the caller can use the returned
// path. Folders are not created: a name such as "real/linked.c" needs its mkpath first.
QString TestFlowDocument::write(const QString &name, const QByteArray &content)
{
    QFile file(m_dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(content);
    return file.fileName();
}

void TestFlowDocument::readsTheFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("text");
    QTest::newRow("CR LF as LF") << QByteArray("int a;\r\nint b;\r\n") << QString("int a;\nint b;\n");
    // The length is given because the constructor would otherwise stop at the NUL itself: 7 bytes
    // for the first line, 1 for the NUL and 7 for the second line make 15.
    QTest::newRow("up to the first NUL") << QByteArray("int a;\n\0int b;\n", 15) << QString("int a;\n");
    QTest::newRow("UTF-8") << QByteArray("/* gr\xc3\xbc\xc3\x9f */") << QString::fromUtf8("/* gr\xc3\xbc\xc3\x9f */");
}

void TestFlowDocument::readsTheFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, text);
    // No host, layout or parse is needed for the text: with the default filling it is in the
    // document once the constructor returns.
    FlowDocument document(nullptr, write("read.c", content), "Body");
    QCOMPARE(document.toPlainText(), text);
    QCOMPARE(document.bodyName(), QString("Body"));
    QCOMPARE(document.path(), m_dir.filePath("read.c"));
}

void TestFlowDocument::firstLayoutScansAndTheTimerParses()
{
    // A path without a file gives an empty document, not a failure.
    FlowDocument missing(nullptr, m_dir.filePath("missing.c"), QString());
    QCOMPARE(missing.toPlainText(), QString());

    FlowDocument document(nullptr, write("first.c", "void first(void) { L1_send(Commands); }\nint second;\n"), "Body");
    QSignalSpy added(&document, &FlowDocument::functionAdded);
    // Time alone starts nothing: with the event loop running for 150 ms, a document without a
    // layout has reported no definition.
    QTest::qWait(150);
    QCOMPARE(added.count(), 0);
    document.documentLayout();
    // The layout call scans, but reports nothing before it returns. The definitions come from a
    // parse started later by the event loop, so code connecting right after the layout still gets
    // them all.
    QCOMPARE(added.count(), 0);
    QVERIFY(added.wait(1000));
    QCOMPARE(addedNames(added), QStringList{"first"});
    const FunctionDefinitionInfo info = added.first().first().value<FunctionDefinitionInfo>();
    // A call is kept with the text of its argument, here L1_send with Commands. The variable
    // "second" in the same file is no function, which is why one name was reported above.
    QCOMPARE(info.calls, (QList<QPair<QString, QString>>{{"L1_send", "Commands"}}));
}

void TestFlowDocument::editsReportRemovalsAtOnceAndAdditionsAtTheParse()
{
    const QString second = "int second(void) { return 0; }\n";
    FlowDocument document(nullptr, write("edit.c", "void first(void) { }\n" + second.toUtf8()), QString());
    QSignalSpy added(&document, &FlowDocument::functionAdded);
    QSignalSpy removed(&document, &FlowDocument::functionRemoved);
    document.documentLayout();
    document.parse();
    QCOMPARE(addedNames(added), (QStringList{"first", "second"}));

    // What the reports leave standing is what the text defines; a definition
    // next to an edit may be reported gone and found again.
    const auto standing = [&] {
        // Takes one addition away for each removal since the start of the test. A name added twice
        // and removed once therefore stands once, and the result does not depend on how many
        // neighbours of an edit were reported anew.
        QStringList names = addedNames(added);
        for (const QString &name : removedNames(removed))
            names.removeOne(name);
        names.sort();
        return names;
    };
    // Removing the second definition reports it gone before any parse.
    QTextCursor cursor(&document);
    cursor.setPosition(document.toPlainText().indexOf(second));
    // The second definition is the last text in the file, so a selection to the end covers it and
    // nothing else.
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    // No event has been processed since the edit, so this report was sent from within
    // removeSelectedText().
    QVERIFY(removedNames(removed).contains("second"));
    // A definition typed anew is reported by the parse that follows.
    cursor.insertText("int third(void) { return 3; }\n");
    QVERIFY(added.wait(1000));
    QCOMPARE(standing(), (QStringList{"first", "third"}));

    // Replacing the whole text reports every definition gone at once.
    document.setPlainText("void only(void) { }\n");
    // Checked before parse() on purpose: listeners must not be left with definitions of a text
    // that is gone while the new one waits to be parsed.
    QCOMPARE(standing(), QStringList());
    document.parse();
    QCOMPARE(standing(), QStringList{"only"});
}

void TestFlowDocument::formatChangesScanNothing()
{
    FlowDocument document(nullptr, write("format.c", "void first(void) { }\n"), QString());
    QSignalSpy added(&document, &FlowDocument::functionAdded);
    QSignalSpy removed(&document, &FlowDocument::functionRemoved);
    document.documentLayout();
    document.parse();
    QCOMPARE(added.count(), 1);
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    // Qt announces a format change through contentsChange as well, with as many characters removed
    // as added. Taken for an edit it would report "first" gone and then found again; the counts of
    // 0 removals and 1 addition rule out both.
    cursor.mergeCharFormat(bold);
    QCOMPARE(removed.count(), 0);
    document.parse();
    QCOMPARE(added.count(), 1);
}

void TestFlowDocument::aChangeDuringAScanIsCaughtUp()
{
    FlowDocument document(nullptr, write("late.c", "void early(void) { }\n"), QString());
    QSignalSpy added(&document, &FlowDocument::functionAdded);
    // The timer can fire only once events are processed. Nothing in the test does that, so the
    // insertion has to happen inside documentLayout(), where setProcessEventsOnScan(true) lets the
    // scan run the event loop.
    QTimer::singleShot(0, &document, [&] { QTextCursor(&document).insertText("void late(void) { }\n"); });
    document.setProcessEventsOnScan(true);
    document.documentLayout();
    // Switched off again so that the parse below works on a text that no event can change.
    document.setProcessEventsOnScan(false);
    // The scan let the timer run and then scanned its change as well.
    QCOMPARE(document.toPlainText(), QString("void late(void) { }\nvoid early(void) { }\n"));
    document.parse();
    QStringList names = addedNames(added);
    names.sort();
    QCOMPARE(names, (QStringList{"early", "late"}));
}

void TestFlowDocument::anEditGivesWhatAFreshScanGives_data()
{
    // A row gives the place by its text and not by a number, so the sample can change without
    // every row being counted anew. The text must occur in the sample; where it occurs more than
    // once, the first place counts.
    QTest::addColumn<QString>("where");  // the edit starts where this text first starts
    QTest::addColumn<int>("removed");
    QTest::addColumn<QString>("inserted");
    QTest::newRow("a character typed at the top") << "#include" << 0 << "x";
    QTest::newRow("a comment opened at the top") << "#include" << 0 << "/*";
    QTest::newRow("a comment closed in the middle") << "static int second" << 0 << "*/";
    QTest::newRow("a name renamed") << "second" << 6 << "other";
    QTest::newRow("a brace taken out") << "{\n    return" << 1 << "";
    QTest::newRow("a syntax error typed into a body") << "check(a)" << 0 << ")";
    QTest::newRow("if 0 made if 1") << "0\nvoid hidden" << 1 << "1";
    QTest::newRow("an else line taken out") << "#else" << 5 << "";
    // The backslash lands between "#else" and its line end, so the next line becomes part of the
    // directive and the definition of "shown" disappears, although none of its own characters
    // changed.
    QTest::newRow("a line joined to a directive") << "\nvoid shown" << 0 << "\\";
    // Turns send(hub, 1) into send(hub, 1e+): the edit makes an existing token longer instead of
    // adding one beside it, so the scan has to start again at the token's beginning.
    QTest::newRow("a number grown into an exponent") << "1); }" << 1 << "1e+";
    QTest::newRow("a string opened") << "hub, 1" << 0 << "\"";
    QTest::newRow("a definition typed at the end") << "int last" << 0 << "void added(void) { g(); }\n";
    // The 80 characters run across a whole conditional: 35 for the line of "first", 6 for "#if 0",
    // 22 for "hidden", 6 for "#else" and 11 for "void shown(". What follows the insertion is the
    // rest of that definition and an #endif that has lost its #if.
    QTest::newRow("several lines replaced") << "void first" << 80 << "int x = {{1, 2}};\nvoid f(int n, ...) { }\n";
    // A count of -1 means up to the end of the text, and "#include" stands at position 0, so the
    // document ends up empty.
    QTest::newRow("everything removed") << "#include" << -1 << "";
}

// The document re-scans only the changed stretch of its text; what the parse
// after an edit reports is what a fresh scan and parse of the new text find.
void TestFlowDocument::anEditGivesWhatAFreshScanGives()
{
    QFETCH(QString, where);
    QFETCH(int, removed);
    QFETCH(QString, inserted);
    const QString text = "#include <stdio.h>\nint counter;\nvoid first(void) { send(hub, 1); }\n"
                         "#if 0\nvoid hidden(void) { }\n#else\nvoid shown(void) { }\n#endif\n"
                         "static int second(int a, int b)\n{\n    return check(a) + b;\n}\n"
                         "int last(void) { return 0; }\n";
    HostRecorder host;
    host.showErrorSetting = true;
    FlowDocument document(nullptr, write("edited.c", text.toUtf8()), QString());
    document.setHost(&host);
    LiveFunctions definitions(&document);
    document.documentLayout();
    document.parse();
    QCOMPARE(definitions.sorted(), (QStringList{"first", "last", "second", "shown"}));

    // A place in this string is also a place in the document, since the sample has LF line ends
    // that are read unchanged.
    const int position = text.indexOf(where);
    QVERIFY(position >= 0);
    QTextCursor cursor(&document);
    cursor.setPosition(position);
    cursor.setPosition(removed < 0 ? text.size() : position + removed, QTextCursor::KeepAnchor);
    // Inserting over a selection removes and inserts in one go, as a user typing over selected
    // text does.
    cursor.insertText(inserted);
    document.parse();

    SourceAnalysis fresh(QStringLiteral("fresh.c"));
    LiveFunctions freshDefinitions(fresh.parser());
    // The reference is given the document's whole new text as a single insertion into an empty
    // analysis, so nothing from before the edit can influence it.
    fresh.edit(0, 0, document.text());
    const bool accepted = fresh.parse();
    QCOMPARE(definitions.errors, QStringList());
    QCOMPARE(definitions.sorted(), freshDefinitions.sorted());
    const int at = fresh.parser()->errorPosition();
    // The line is the number of line ends before the error plus one: an error at position 14,
    // after two lines of 7 characters, gives 2 + 1 = 3. An accepted text gives 0, and so does an
    // error at position 0 or below.
    const int errorLine = accepted || at < 1 ? 0 : document.text().left(at).count('\n') + 1;
    QCOMPARE(document.lastErrorLine(), errorLine);
}

void TestFlowDocument::languageFollowsTheEnding_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("function");
    const QByteArray ada = "procedure EP (A : in Integer) is X : Integer; begin null; end EP;\n";
    const QByteArray c = "void f(void) { }\n";
    QTest::newRow(".adb") << "body.adb" << ada << "EP";
    QTest::newRow(".ads is Ada too") << "package.ads" << ada << "EP";
    // The ending is compared with regard to case, so ".ADB" falls back to C like a name without an
    // ending.
    QTest::newRow(".ADB in capitals is C") << "upper.ADB" << c << "f";
    QTest::newRow("no ending is C") << "noending" << c << "f";
}

void TestFlowDocument::languageFollowsTheEnding()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, function);
    FlowDocument document(nullptr, write(name, content), QString());
    QSignalSpy added(&document, &FlowDocument::functionAdded);
    document.documentLayout();
    document.parse();
    QCOMPARE(addedNames(added), QStringList{function});
}

void TestFlowDocument::destructionReportsTheRemainingDefinitions()
{
    // Held by pointer so that the test can destroy the document while the list of reports and the
    // connection to it are still there.
    auto document = std::make_unique<FlowDocument>(nullptr, write("gone.c", "void a(void) { }\nvoid b(void) { }\n"),
                                                   "Body");
    document->documentLayout();
    document->parse();
    QStringList reports;
    // The context object "this" is what makes sender() work inside the lambda. The cast succeeds
    // only while the sender is still a FlowDocument, so the reports have to come from its own
    // destructor; sent later, from QObject's, the cast would give null.
    connect(document.get(), &FlowDocument::functionRemoved, this, [&](const QString &name) {
        // The sender can still be asked which body it belongs to.
        reports << qobject_cast<FlowDocument *>(sender())->bodyName() + ":" + name;
    });
    document.reset();
    reports.sort();
    QCOMPARE(reports, (QStringList{"Body:a", "Body:b"}));
}

void TestFlowDocument::lastTerminalPositionOfADefinition()
{
    FlowDocument document(nullptr, write("a.c", "int x;\nvoid f(void) { x = 1; }\n"), QString());
    QSignalSpy added(&document, &FlowDocument::functionAdded);
    document.documentLayout();
    document.parse();
    QCOMPARE(added.count(), 1);
    // The node belongs to the document's parse and is only borrowed here. It is used again after
    // the insertion below, which leaves the definition itself untouched.
    const ParseNode *definition = added.at(0).at(0).value<FunctionDefinitionInfo>().node;
    // The last terminal of a function definition is its closing brace, here at position 29: 7
    // characters for the first line and 22 before the brace in the second.
    QCOMPARE(document.lastTerminalPosition(definition), document.toPlainText().lastIndexOf('}'));
    // Text inserted before the definition moves it.
    QTextCursor(&document).insertText("int y;\n");
    // No parse has run since the insertion. The 7 new characters alone must move the answer from
    // 29 to 36, so positions have to follow edits at once.
    QCOMPARE(document.lastTerminalPosition(definition), document.toPlainText().lastIndexOf('}'));
    QCOMPARE(document.lastTerminalPosition(nullptr), -1);
}

void TestFlowDocument::errorLineFollowsShowError_data()
{
    QTest::addColumn<bool>("showError");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("lines");
    const QString broken = "int a;\nint b;\n)\nint e;\n";
    QTest::newRow("off: nothing is sent") << false << broken << QList<int>{};
    QTest::newRow("on: the line of the error") << true << broken << QList<int>{3};
    QTest::newRow("on: 0 without an error") << true << QString("int a;\n") << QList<int>{0};
    QTest::newRow("on: 0 for an error at position 0") << true << QString(")") << QList<int>{0};
}

void TestFlowDocument::errorLineFollowsShowError()
{
    QFETCH(bool, showError);
    QFETCH(QString, text);
    QFETCH(QList<int>, lines);
    HostRecorder host;
    host.showErrorSetting = showError;
    FlowDocument document(nullptr, write("error.c", text.toUtf8()), QString());
    document.setHost(&host);
    // Set up before the first parse, because a line sent earlier would be missed. Comparing whole
    // lists below checks the number of signals as well as their values.
    QSignalSpy errorLines(&document, &FlowDocument::errorLine);
    document.documentLayout();
    document.parse();
    QList<int> sent;
    for (const QList<QVariant> &arguments : errorLines)
        sent << arguments.at(0).toInt();
    QCOMPARE(sent, lines);
}

void TestFlowDocument::outsideChangesReloadSilentlyWhenNotShown()
{
    HostRecorder host;
    const QString path = write("silent.c", "int a;\n");
    FlowDocument document(nullptr, path, QString());
    document.setHost(&host);
    document.documentLayout();
    write("silent.c", "int b;\n");
    // The reload comes from a file notice and a delay, so the macro runs the event loop and looks
    // again until the text matches or 3 seconds are over.
    QTRY_COMPARE_WITH_TIMEOUT(document.toPlainText(), QString("int b;\n"), 3000);
    QVERIFY(!document.isModified());
    // A document that is not shown and has no unsaved edits has nothing to lose, so it takes over
    // the new bytes without a question.
    QCOMPARE(host.calls, QStringList());
}

void TestFlowDocument::outsideChangesAskOnceWhenShown()
{
    HostRecorder host;
    // Answers are used up in order, one for each question.
    host.answers = {true};
    const QString path = write("asked.c", "void a(void) { }\n");
    FlowDocument document(nullptr, path, QString());
    document.setHost(&host);
    document.setOpenInEditor(true);
    LiveFunctions definitions(&document);
    document.documentLayout();
    document.parse();
    // Several notices within half a second end in one question.
    write("asked.c", "void b(void) { }\n");
    // Long enough for the first write to be noticed on its own, yet well within the half second,
    // so both writes fall into one delay and the question is about the last content.
    QTest::qWait(50);
    write("asked.c", "void c(void) { }\n");
    QTRY_COMPARE_WITH_TIMEOUT(document.toPlainText(), QString("void c(void) { }\n"), 3000);
    QCOMPARE(host.calls, QStringList{reloadQuestion.arg(path)});
    QVERIFY(!document.isModified());
    // The reload sets the text, but its parse is left to the event loop, so the definitions have
    // to be waited for.
    QTRY_COMPARE(definitions.sorted(), QStringList{"c"});
}

void TestFlowDocument::answeringNoKeepsTheEdits()
{
    // No answers are prepared, and the recorder's reply then counts as No: the text below stays as
    // it was.
    HostRecorder host;
    const QString path = write("kept.c", "int a;\n");
    FlowDocument document(nullptr, path, QString());
    document.setHost(&host);
    document.setOpenInEditor(true);
    document.documentLayout();
    QTextCursor(&document).insertText("int mine;\n");
    write("kept.c", "int theirs;\n");
    QTRY_COMPARE_WITH_TIMEOUT(host.calls.size(), 1, 3000);
    QTest::qWait(100);
    QCOMPARE(document.toPlainText(), QString("int mine;\nint a;\n"));
    QVERIFY(document.isModified());
    // The undo history is kept along with the text, so declining leaves the user able to step back
    // through the edits.
    QVERIFY(document.isUndoAvailable());
}

void TestFlowDocument::afterNoOnlyAChangeOfBytesAsksAgain_data()
{
    QTest::addColumn<QString>("change");
    // The count includes the first question, which every row gets before its change is made. A row
    // with 1 therefore expects no further one.
    QTest::addColumn<int>("questions");
    QTest::newRow("touched") << "touch" << 1;
    QTest::newRow("the same bytes written again") << "rewrite" << 1;
    QTest::newRow("replaced by the same bytes") << "rename" << 1;
    QTest::newRow("other bytes") << "other" << 2;
    QTest::newRow("back to the bytes read, then the same again") << "back and forth" << 2;
}

// The question is asked once per change of the file's bytes: after No, a
// notice of the file without other bytes asks nothing, whatever touched it.
void TestFlowDocument::afterNoOnlyAChangeOfBytesAsksAgain()
{
    QFETCH(QString, change);
    QFETCH(int, questions);
    HostRecorder host;
    const QString path = write("declined.c", "int a;\n");
    FlowDocument document(nullptr, path, QString());
    document.setHost(&host);
    document.setOpenInEditor(true);
    document.documentLayout();
    write("declined.c", "int theirs;\n");
    QTRY_COMPARE_WITH_TIMEOUT(host.calls.size(), 1, 3000);
    if (change == "touch") {
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadWrite));
        // The time is moved a full minute on, so that it differs even on file systems that store
        // times coarsely.
        QVERIFY(file.setFileTime(QFileInfo(path).lastModified().addSecs(60), QFileDevice::FileModificationTime));
    } else if (change == "rewrite") {
        write("declined.c", "int theirs;\n");
    } else if (change == "rename") {
        replaceByRename(path, "int theirs;\n");
    } else if (change == "other") {
        write("declined.c", "int others;\n");
    } else {
        // Going back to the bytes last read asks nothing, but it does end the declined change:
        // writing "theirs" once more is then a new change and asks a second time. The 800 ms keep
        // the two writes from falling into one half-second delay, where just the final content
        // would be seen.
        write("declined.c", "int a;\n");
        QTest::qWait(800);
        QCOMPARE(host.calls.size(), 1);
        write("declined.c", "int theirs;\n");
    }
    if (questions > 1)
        QTRY_COMPARE_WITH_TIMEOUT(host.calls.size(), questions, 3000);
    // Waits past the reload delay even when the expected count has been reached, so that a
    // question too many is caught as well.
    QTest::qWait(800);
    QCOMPARE(host.calls.size(), questions);
    QCOMPARE(document.toPlainText(), QString("int a;\n"));
    // Still watched: other bytes ask again.
    write("declined.c", "int last;\n");
    QTRY_COMPARE_WITH_TIMEOUT(host.calls.size(), questions + 1, 3000);
}

void TestFlowDocument::aPageClosedDuringTheQuestionReloads()
{
    HostRecorder host;
    const QString path = write("closed.c", "int a;\n");
    FlowDocument document(nullptr, path, QString());
    document.setHost(&host);
    document.setOpenInEditor(true);
    // Closes the page from inside the question. The reply is No, yet the file is read in: once the
    // question returns, the document is neither shown nor edited, so the silent rule applies and
    // the answer no longer matters.
    host.whileAsking = [&] { document.setOpenInEditor(false); };
    document.documentLayout();
    write("closed.c", "int b;\n");
    QTRY_COMPARE_WITH_TIMEOUT(document.toPlainText(), QString("int b;\n"), 3000);
    QCOMPARE(host.calls.size(), 1);
}

void TestFlowDocument::anUnchangedFileAsksNothing()
{
    HostRecorder host;
    const QString path = write("same.c", "int a;\n");
    FlowDocument document(nullptr, path, QString());
    document.setHost(&host);
    document.setOpenInEditor(true);
    document.documentLayout();
    // A space is typed at the top and deleted again, which leaves text equal to the file's but
    // with steps to undo. That the undo history survives shows the text was not quietly set anew.
    QTextCursor(&document).insertText(" ");
    QTextCursor cursor(&document);
    cursor.deleteChar();
    write("same.c", "int a;\n");
    QTest::qWait(800);
    QCOMPARE(host.calls, QStringList());
    QVERIFY(document.isUndoAvailable());
}

void TestFlowDocument::onlyOtherBytesOnDiskAsk_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("asks");
    QTest::newRow("other bytes") << "write" << true;
    QTest::newRow("touched") << "touch" << false;
    QTest::newRow("other permissions") << "chmod" << false;
    QTest::newRow("the same bytes written again") << "rewrite" << false;
}

// The document holds edits not saved (a rename's, say), so that its text is
// not the file's: what another program did to the file counts only when the
// file's bytes are no longer those last read.
void TestFlowDocument::onlyOtherBytesOnDiskAsk()
{
    QFETCH(QString, change);
    QFETCH(bool, asks);
    HostRecorder host;
    host.answers = {false, false};
    const QString path = write("touched.c", "int a;\n");
    FlowDocument document(nullptr, path, QString());
    document.setHost(&host);
    document.documentLayout();
    // Replaces 1 character at position 4, turning "int a;" into "int b;". The document is not
    // shown in this test, so it is the unsaved edit that makes a question necessary.
    document.writeForModel({{4, 1, "b"}});
    QVERIFY(document.isModified());
    QFile file(path);
    if (change == "write") {
        write("touched.c", "int c;\n");
    } else if (change == "touch") {
        const QDateTime later = QFileInfo(path).lastModified().addSecs(60);
        QVERIFY(file.open(QIODevice::ReadWrite));
        QVERIFY(file.setFileTime(later, QFileDevice::FileModificationTime));
        file.close();
    } else if (change == "chmod") {
        // Flipping the bit, instead of setting it, changes the permissions whatever they were
        // before.
        QVERIFY(file.setPermissions(file.permissions() ^ QFileDevice::ExeOwner));
    } else {
        write("touched.c", "int a;\n");
    }
    const QString question = reloadQuestion.arg(path) + "\nReloading discards the changes you have not saved.";
    if (asks) {
        QTRY_COMPARE_WITH_TIMEOUT(host.calls, QStringList{question}, 3000);
        return;
    }
    QTest::qWait(800);
    QCOMPARE(host.calls, QStringList());
    QCOMPARE(document.toPlainText(), QString("int b;\n"));
    QVERIFY(document.isModified());
    // The file is still watched: other bytes ask.
    write("touched.c", "int c;\n");
    // The list must hold exactly this one question, which also shows that the earlier change never
    // asked one late.
    QTRY_COMPARE_WITH_TIMEOUT(host.calls, QStringList{question}, 3000);
}

void TestFlowDocument::theReloadQuestionSaysWhatYesDiscards_data()
{
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("edited");
    QTest::addColumn<QString>("question");
    // The fourth combination, neither shown nor edited, asks nothing and so has no row here;
    // outsideChangesReloadSilentlyWhenNotShown covers it.
    const QString discards = reloadQuestion + "\nReloading discards the changes you have not saved.";
    QTest::newRow("no unsaved edits") << true << false << reloadQuestion;
    QTest::newRow("unsaved edits") << true << true << discards;
    // Edits that no page shows (a rename's in a body's source) are asked for alike.
    QTest::newRow("unsaved edits, not shown") << false << true << discards;
}

void TestFlowDocument::theReloadQuestionSaysWhatYesDiscards()
{
    QFETCH(bool, shown);
    QFETCH(bool, edited);
    QFETCH(QString, question);
    HostRecorder host;
    host.answers = {true};
    const QString path = write("discard.c", "int a;\n");
    FlowDocument document(nullptr, path, QString());
    document.setHost(&host);
    document.setOpenInEditor(shown);
    document.documentLayout();
    if (edited)
        QTextCursor(&document).insertText("int mine;\n");
    write("discard.c", "int theirs;\n");
    QTRY_COMPARE_WITH_TIMEOUT(document.toPlainText(), QString("int theirs;\n"), 3000);
    QCOMPARE(host.calls, QStringList{question.arg(path)});
    QVERIFY(!document.isModified());
}

void TestFlowDocument::afterNoTheNextSaveAsksBeforeOverwriting_data()
{
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("overwrite");
    QTest::newRow("No") << true << false;
    QTest::newRow("Yes") << true << true;
    QTest::newRow("not shown, No") << false << false;
    QTest::newRow("not shown, Yes") << false << true;
}

// The edits kept after No would silently replace the other program's text:
// the save asks first, No keeps both, Yes writes the edits.
void TestFlowDocument::afterNoTheNextSaveAsksBeforeOverwriting()
{
    QFETCH(bool, shown);
    QFETCH(bool, overwrite);
    HostRecorder host;
    // The first answer declines the reload and the second goes to the question asked by save().
    host.answers = {false, overwrite};
    const QString path = write("theirs.c", "int a;\n");
    FlowDocument document(nullptr, path, QString());
    document.setHost(&host);
    document.setOpenInEditor(shown);
    document.documentLayout();
    QTextCursor(&document).insertText("int mine;\n");
    write("theirs.c", "int theirs;\n");
    QTRY_COMPARE_WITH_TIMEOUT(host.calls.size(), 1, 3000);

    // save() tells whether the edits reached the file, so a declined overwrite returns false and
    // the document stays modified. Callers must not take false for a failed write alone.
    QCOMPARE(document.save(), overwrite);
    QCOMPARE(host.calls.size(), 2);
    QCOMPARE(host.calls.last(), QString("askYesNo|Korvel|The file %1 has been modified outside of editor since it "
                                        "was last read or saved.\nDo you want to overwrite it?")
                                    .arg(path));
    QCOMPARE(contentOf(path), overwrite ? QByteArray("int mine;\nint a;\n") : QByteArray("int theirs;\n"));
    QCOMPARE(document.isModified(), !overwrite);
    if (!overwrite)
        return;
    // What it wrote is the file's known state: the next save asks nothing.
    QTextCursor(&document).insertText("int more;\n");
    QVERIFY(document.save());
    QCOMPARE(host.calls.size(), 2);
}

void TestFlowDocument::aFileReplacedByRenamingIsStillWatched()
{
    const QString path = write("renamed.c", "int a;\n");
    FlowDocument document(nullptr, path, QString());
    document.documentLayout();
    replaceByRename(path, "int b;\n");
    QTRY_COMPARE_WITH_TIMEOUT(document.toPlainText(), QString("int b;\n"), 3000);
    // The second replacement is the real check. QFileSystemWatcher stops watching a file that is
    // removed or renamed, so the document has to add the path again after the first one, or this
    // change would go unnoticed.
    replaceByRename(path, "int c;\n");
    QTRY_COMPARE_WITH_TIMEOUT(document.toPlainText(), QString("int c;\n"), 3000);
}

void TestFlowDocument::aDeletedFileLeavesTheTextAsItIs_data()
{
    QTest::addColumn<bool>("shown");
    QTest::addColumn<bool>("edited");
    QTest::newRow("not shown") << false << false;
    QTest::newRow("shown") << true << false;
    QTest::newRow("shown, edited") << true << true;
}

// Nothing can be read in: the text stays, nothing is asked, and a save writes
// the file anew.
void TestFlowDocument::aDeletedFileLeavesTheTextAsItIs()
{
    QFETCH(bool, shown);
    QFETCH(bool, edited);
    HostRecorder host;
    // Yes is prepared so that a question asked by mistake would not be hidden behind a harmless
    // No.
    host.answers = {true};
    const QString path = write("deleted.c", "int a;\n");
    FlowDocument document(nullptr, path, QString());
    document.setHost(&host);
    document.setOpenInEditor(shown);
    document.documentLayout();
    if (edited)
        QTextCursor(&document).insertText("int b;\n");
    const QString text = document.toPlainText();
    QVERIFY(QFile::remove(path));
    // Past the reload delay after the watcher's notice.
    QTest::qWait(1500);
    QCOMPARE(document.toPlainText(), text);
    QCOMPARE(document.isModified(), edited);
    QCOMPARE(host.calls, QStringList());
    if (edited) {
        // The missing file does not count as another program's change here: the save writes it
        // without asking for leave to overwrite.
        QVERIFY(document.save());
        QCOMPARE(contentOf(path), text.toUtf8());
        QVERIFY(!document.isModified());
    }
}

void TestFlowDocument::savingWritesUtf8AndExpandsTabsOutsideLiterals()
{
    HostRecorder host;
    host.tabWidth = 3;
    const QString path = write("tabs.c", "");
    FlowDocument document(nullptr, path, QString());
    document.setHost(&host);
    const QString text = QString::fromUtf8("\tchar *s = \"a\tb\"; /* gr\xc3\xbc\xc3\x9f\t*/\n\tc = '\t';\n");
    QTextCursor(&document).insertText(text);
    QVERIFY(document.save());
    // With a width of 3, the tabs at the line starts and the one in the comment become three
    // spaces. Those between double or single quotes are kept, because replacing them would change
    // the value of the literal.
    QCOMPARE(contentOf(path), QByteArray("   char *s = \"a\tb\"; /* gr\xc3\xbc\xc3\x9f   */\n   c = '\t';\n"));
    // Tabs are expanded in the written bytes only; the document keeps its own, and is nevertheless
    // unmodified after the save.
    QCOMPARE(document.toPlainText(), text);
    QVERIFY(!document.isModified());
    QCOMPARE(host.calls, QStringList());
}

void TestFlowDocument::aTabIsSavedAtMostThirtyTwoWide()
{
    HostRecorder host;
    // The width comes from a setting and can be any number. Without the limit of 32, this single
    // tab would ask for two billion spaces.
    host.tabWidth = 2000000000;
    const QString path = write("wide.c", "");
    FlowDocument document(nullptr, path, QString());
    document.setHost(&host);
    QTextCursor(&document).insertText("\tint a;\n");
    QVERIFY(document.save());
    QCOMPARE(contentOf(path), QByteArray(32, ' ') + "int a;\n");
}

void TestFlowDocument::anUnmodifiedDocumentWritesNothing()
{
    const QString path = write("untouched.c", "int a;\n");
    FlowDocument document(nullptr, path, QString());
    QVERIFY(!document.isModified());
    // With the file gone, a write of any kind would show by creating it again. save() still
    // returns true, since there was nothing to save.
    QFile::remove(path);
    QVERIFY(document.save());
    QVERIFY(!QFile::exists(path));
}

void TestFlowDocument::aFailingWriteIsReportedAndKeepsTheEdits()
{
    HostRecorder host;
    QDir(m_dir.path()).mkpath("gone");
    const QString inMissingFolder = write("gone/file.c", "int a;\n");
    // A folder stands where the file was: the new file cannot take its place.
    const QString shadowed = write("shadowed.c", "int a;\n");
    for (const QString &path : {inMissingFolder, shadowed}) {
        FlowDocument document(nullptr, path, QString());
        document.setHost(&host);
        QTextCursor(&document).insertText("int b;\n");
        if (path == inMissingFolder) {
            QVERIFY(QDir(m_dir.filePath("gone")).removeRecursively());
        } else {
            QFile::remove(path);
            // The folder inside keeps "shadowed.c" from being empty, so it cannot be removed like
            // an empty folder to make room for the file.
            QDir(m_dir.path()).mkpath("shadowed.c/inside");
        }
        // One host serves both paths, so the first warning has to go before the second is counted.
        host.calls.clear();
        QVERIFY(!document.save());
        QCOMPARE(host.calls.size(), 1);
        QVERIFY2(host.calls.first().startsWith(QString("warning|Application|Cannot write file %1:\n").arg(path)),
                 qPrintable(host.calls.first()));
        QVERIFY(host.calls.first().endsWith('.'));
        QVERIFY(document.isModified());
        QCOMPARE(document.toPlainText(), QString("int b;\nint a;\n"));
    }
    QVERIFY(QFileInfo(shadowed).isDir());
}

void TestFlowDocument::savingKeepsTheFileFormat_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::newRow("LF") << QByteArray("int a;\nint b;\n");
    QTest::newRow("CR LF") << QByteArray("int a;\r\nint b;\r\n");
    QTest::newRow("byte-order mark") << QByteArray("\xEF\xBB\xBFint a;\n");
    QTest::newRow("no-break space and line separator")
        << QByteArray("/* a\xC2\xA0" "b \xE2\x80\xA8 c */\n");
    QTest::newRow("no final line end") << QByteArray("int a;");
    // U+FFFD is also what invalid bytes are turned into on reading. Here it stands in the file
    // itself, so nothing was lost and the save must go through without a confirmation.
    QTest::newRow("replacement character") << QByteArray("/* \xEF\xBF\xBD */\n");
    // Only the first mark belongs to the file format. The second is a character of the text and
    // has to be written back too.
    QTest::newRow("second byte-order mark") << QByteArray("\xEF\xBB\xBF\xEF\xBB\xBFint a;\n");
}

// Saving unchanged text gives the same bytes back, twice.
void TestFlowDocument::savingKeepsTheFileFormat()
{
    QFETCH(QByteArray, content);
    const QString path = write("format.c", content);
    FlowDocument document(nullptr, path, QString());
    // The second round starts from what the first save left behind, so it fails if line ends or
    // the mark are remembered from reading but forgotten on saving. The touch is needed in both,
    // as an unmodified document writes nothing.
    for (int round = 0; round < 2; ++round) {
        touch(document);
        QVERIFY(document.save());
        QCOMPARE(contentOf(path), content);
    }
}

void TestFlowDocument::aFileNotReadWholeIsSavedOnlyWhenConfirmed_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("described");
    QTest::addColumn<QByteArray>("saved");
    QTest::newRow("NUL byte") << QByteArray("int a;\n\0int b;\n", 15) << "holds a NUL byte" << QByteArray("int a;\n");
    QTest::newRow("invalid UTF-8") << QByteArray("/* \xFF */\n") << "is not valid UTF-8"
                                   << QByteArray("/* \xEF\xBF\xBD */\n");
    // 0xC3 opens a two-byte sequence that never comes. Unlike the invalid byte in the row above,
    // it leaves no replacement character: the saved file just ends before it.
    QTest::newRow("cut UTF-8 at the end") << QByteArray("int a; /* \xC3") << "is not valid UTF-8"
                                          << QByteArray("int a; /* ");
}

void TestFlowDocument::aFileNotReadWholeIsSavedOnlyWhenConfirmed()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, described);
    QFETCH(QByteArray, saved);
    HostRecorder host;
    const QString path = write("lossy.c", content);
    FlowDocument document(nullptr, path, QString());
    document.setHost(&host);
    QVERIFY(document.lossDescription().contains(path + " " + described));
    QSignalSpy lossChanged(&document, &FlowDocument::lossChanged);
    touch(document);

    host.answers = {false};
    QVERIFY(!document.save());
    // The question repeats the loss description word for word, so the user reads the same reason
    // that lossDescription() gives elsewhere.
    QCOMPARE(host.calls, QStringList{"askYesNo|Korvel|" + document.lossDescription() + "\nSave it all the same?"});
    QCOMPARE(contentOf(path), content);
    QVERIFY(document.isModified());

    host.answers = {true};
    QVERIFY(document.save());
    QCOMPARE(contentOf(path), saved);
    // After the confirmed save, file and text agree, so the loss is over. The single lossChanged
    // lets a display of the description clear itself.
    QCOMPARE(document.lossDescription(), QString());
    QCOMPARE(lossChanged.count(), 1);
    // What is saved now holds all of the text: no more questions.
    touch(document);
    host.calls.clear();
    QVERIFY(document.save());
    QCOMPARE(host.calls, QStringList());
}

void TestFlowDocument::savingThroughALinkKeepsTheLink()
{
    QDir(m_dir.path()).mkpath("real");
    const QString target = write("real/linked.c", "int a;\n");
    QVERIFY(QFile::link(m_dir.filePath("real"), m_dir.filePath("folderlink")));
    QVERIFY(QFile::link(target, m_dir.filePath("filelink.c")));
    for (const QString &path : {m_dir.filePath("folderlink/linked.c"), m_dir.filePath("filelink.c")}) {
        FlowDocument document(nullptr, path, QString());
        QTextCursor(&document).insertText("int b;\n");
        QVERIFY(document.save());
        QCOMPARE(contentOf(target), QByteArray("int b;\nint a;\n"));
        // Puts the target back for the second path; otherwise the next document would start with
        // the line inserted by this one.
        write("real/linked.c", "int a;\n");
    }
    // Putting a new file in the link's place would leave the right content under that name but
    // turn the link into a plain file. The save has to reach the file behind it.
    QVERIFY(QFileInfo(m_dir.filePath("filelink.c")).isSymLink());
    QVERIFY(QFileInfo(m_dir.filePath("folderlink")).isSymLink());
}

void TestFlowDocument::aLargeTextIsScannedInSlices_data()
{
    QTest::addColumn<FlowDocument::Filling>("filling");
    QTest::newRow("filled at once") << FlowDocument::FillAtOnce;
    QTest::newRow("filled when shown") << FlowDocument::FillWhenShown;
    QTest::newRow("filled when edited") << FlowDocument::FillWhenEdited;
}

// Edits made while a large text is scanned in slices, above, in and below the
// part scanned so far, leave the same definitions as a scan of the final text.
// A line broken by a lone CR is two lines.
void TestFlowDocument::aLargeTextIsScannedInSlices()
{
    QFETCH(FlowDocument::Filling, filling);
    // Were the lone CR not taken as a line end, the definition of "lone" would belong to the
    // #define and never be reported.
    QString text = "#define LONE 1\rint lone(void) { return LONE; }\n";
    for (int i = 0; i < 20000; ++i)
        text += QString("int f%1(int a)\n{\n    return g(a, \"%1\");\n}\n").arg(i);
    FlowDocument document(nullptr, write("large.c", text.toUtf8()), QString(), filling);
    LiveFunctions definitions(&document);
    document.documentLayout();
    // The layout call returns with the scan unfinished, which the edits below depend on. A text
    // small enough for one slice would make this test pass without checking anything.
    QVERIFY(document.isScanning());
    // A text held back goes in while it is scanned.
    document.fillText();
    QTextCursor cursor(&document);
    cursor.insertText("void top(void) { }\n");
    // Lets the scan move on between the edits, so that they meet it at different places.
    QCoreApplication::processEvents();
    cursor.setPosition(document.toPlainText().indexOf("int f10000("));
    cursor.insertText("void middle(void) { }\n");
    cursor.movePosition(QTextCursor::End);
    cursor.insertText("void bottom(void) { }\n");
    QVERIFY(document.isScanning());
    // A parse asked for now scans the rest first.
    document.parse();
    QVERIFY(!document.isScanning());
    QCOMPARE(definitions.errors, QStringList());
    // 20000 generated functions and "lone" from the file, plus "top", "middle" and "bottom" typed
    // during the scan.
    QCOMPARE(definitions.live.size(), 20004);
    QVERIFY(definitions.live.contains("top") && definitions.live.contains("middle")
            && definitions.live.contains("bottom") && definitions.live.contains("f19999")
            && definitions.live.contains("lone"));
}

void TestFlowDocument::aDocumentToShowIsFilledAtItsFirstUse_data()
{
    QTest::addColumn<QString>("use");
    QTest::newRow("a layout") << "layout";
    QTest::newRow("a parse") << "parse";
    QTest::newRow("the event loop") << "event loop";
}

// Until then it holds the text back, yet gives it, and says what it lost.
void TestFlowDocument::aDocumentToShowIsFilledAtItsFirstUse()
{
    QFETCH(QString, use);
    const QByteArray content("int a;\r\nvoid f(void) { }\r\n/* \xFF */\r\n");
    const QString text = QString::fromUtf8(content).replace("\r\n", "\n");
    const QString path = write("shown.c", content);
    FlowDocument document(nullptr, path, QString(), FlowDocument::FillWhenShown);
    LiveFunctions definitions(&document);
    // text() answers from the text held back, so callers need not fill the document just to read
    // it; toPlainText() would not do before the fill.
    QCOMPARE(document.text(), text);
    QVERIFY(document.lossDescription().contains("is not valid UTF-8"));
    if (use == "layout")
        document.documentLayout();
    else if (use == "parse")
        document.parse();
    else
        QCoreApplication::processEvents();
    QCOMPARE(document.toPlainText(), text);
    QVERIFY(!document.isModified());
    // Filling must not count as an edit, or the first undo would empty the document.
    QVERIFY(!document.isUndoAvailable());
    document.documentLayout();
    document.parse();
    QCOMPARE(definitions.live, QStringList{"f"});
    // Saved, it keeps the file's line ends.
    touch(document);
    HostRecorder host;
    host.answers = {true};
    document.setHost(&host);
    QVERIFY(document.save());
    QCOMPARE(contentOf(path), QByteArray("int a;\r\nvoid f(void) { }\r\n/* \xEF\xBF\xBD */\r\n"));
}

void TestFlowDocument::aDocumentHeldUntilEditedIsAnalysedWithoutItsText_data()
{
    QTest::addColumn<bool>("layoutFirst");
    QTest::newRow("scanned as it gets its layout") << true;
    QTest::newRow("scanned for a parse, without a layout") << false;
}

// The text stays out of the document while it is scanned and parsed, and goes
// in as it was analysed, with a layout or one given later: nothing is reported
// again, and edits find their places.
void TestFlowDocument::aDocumentHeldUntilEditedIsAnalysedWithoutItsText()
{
    QFETCH(bool, layoutFirst);
    const QString text = "int a;\nvoid f(void) { }\n)\nint g;\n";
    HostRecorder host;
    host.showErrorSetting = true;
    FlowDocument document(nullptr, write("held.c", text.toUtf8()), QString(), FlowDocument::FillWhenEdited);
    document.setHost(&host);
    LiveFunctions definitions(&document);
    QSignalSpy errorLines(&document, &FlowDocument::errorLine);
    if (layoutFirst)
        document.documentLayout();
    else
        document.parse();
    QTRY_COMPARE(definitions.sorted(), QStringList{"f"});
    // Taking the entry out of the spy makes sure that the check after the edit reads a newly sent
    // line and not this one.
    QCOMPARE(errorLines.takeLast().at(0).toInt(), 3);
    // A turn of the event loop fills a FillWhenShown document, but must leave this one alone.
    QCoreApplication::processEvents();
    QVERIFY(document.holdsTextBack());
    QVERIFY(document.isEmpty());
    QCOMPARE(document.text(), text);

    document.fillText();
    document.documentLayout();
    QVERIFY(!document.holdsTextBack());
    QCOMPARE(document.toPlainText(), text);
    QVERIFY(!document.isModified());
    QVERIFY(!document.isUndoAvailable());
    QTextCursor cursor(&document);
    cursor.setPosition(text.indexOf(")\n"));
    cursor.insertText("void e(void) { }\n");
    document.parse();
    QCOMPARE(definitions.errors, QStringList());
    QCOMPARE(definitions.sorted(), (QStringList{"e", "f"}));
    QCOMPARE(errorLines.takeLast().at(0).toInt(), 4);
}

// A change of the file read in while the text held back is scanned, or
// parsed, leaves the definitions of the new text alone.
void TestFlowDocument::aFileChangedWhileHeldIsAnalysedAnew()
{
    const auto largeText = [](const QString &prefix) {
        QString text;
        for (int i = 0; i < 20000; ++i)
            text += QString("int %1%2(int a)\n{\n    return g(a);\n}\n").arg(prefix).arg(i);
        return text;
    };
    const QString path = write("changing.c", largeText("old").toUtf8());
    FlowDocument document(nullptr, path, QString(), FlowDocument::FillWhenEdited);
    LiveFunctions definitions(&document);
    document.documentLayout();
    QVERIFY(document.isScanning());
    write("changing.c", largeText("mid").toUtf8());
    // Called directly instead of waiting for the file notice, so that the change is sure to arrive
    // while the old text is being scanned.
    QVERIFY(document.reload());
    // After the first slice of the parse.
    while (definitions.live.isEmpty())
        QCoreApplication::processEvents();
    // Some definitions of "mid" are out and others are not, so the next reload interrupts a parse
    // halfway. Those already reported have to be taken back.
    QVERIFY(definitions.live.size() < 20000);
    write("changing.c", largeText("new").toUtf8());
    QVERIFY(document.reload());
    QCOMPARE(document.text(), largeText("new"));
    QTRY_COMPARE_WITH_TIMEOUT(definitions.live.size(), 20000, 20000);
    // Gives a leftover slice of an earlier analysis the chance to report, which the checks below
    // would then catch.
    QCoreApplication::processEvents();
    QCOMPARE(definitions.errors, QStringList());
    QCOMPARE(definitions.live.size(), 20000);
    QVERIFY(std::all_of(definitions.live.cbegin(), definitions.live.cend(),
                        [](const QString &name) { return name.startsWith("new"); }));
    // Reading the file in anew replaces the text held back and does not fill the document.
    QVERIFY(document.holdsTextBack());
}

// The parse of a large text reports its definitions over several turns of
// the event loop, which can paint and answer between them.
void TestFlowDocument::theEventLoopTurnsBetweenParseSlices()
{
    QString text;
    for (int i = 0; i < 40000; ++i)
        text += QString("int f%1(int a)\n{\n    return g(a, %1);\n}\n").arg(i);
    FlowDocument document(nullptr, write("turns.c", text.toUtf8()), QString(), FlowDocument::FillWhenEdited);
    int turns = 0;
    QTimer turning;
    connect(&turning, &QTimer::timeout, [&turns] { ++turns; });
    // A timer with an interval of 0 fires whenever the event loop comes round, so its count serves
    // as a clock of turns.
    turning.start(0);
    QSet<int> turnsWithDefinitions;
    // Notes the turn in which a definition arrives. A parse done in one go would put all 40000
    // into the same turn and leave one entry in the set.
    connect(&document, &FlowDocument::functionAdded, [&] { turnsWithDefinitions.insert(turns); });
    LiveFunctions definitions(&document);
    document.documentLayout();
    QTRY_COMPARE_WITH_TIMEOUT(definitions.live.size(), 40000, 60000);
    QVERIFY2(turnsWithDefinitions.size() > 1, "the parse ran in one go");
}

QTEST_MAIN(TestFlowDocument)
#include "tst_flowdocument.moc"
