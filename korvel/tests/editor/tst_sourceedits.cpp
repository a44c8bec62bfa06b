#include "SourceEdits.h"

#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

// After any sequence of edits, undos and redos a source document holds what a
// fresh document of the same text holds: tree, function index and calls,
// verdict, error line and colours. The edits of the random sessions hit the
// tokens whose extent the text after them decides.
using namespace sourceedits;

namespace {

const QString conditional = QStringLiteral("#ifdef A\nint a;\n#else\nint b;\n#endif\n"
                                           "void f(void) { g(); }\nint main(void) { return h(1); }\n");

// Source files of the sample projects and of real code (C examples and the
// GNAT runtime as Debian installs them), each with the sessions' seeds.
QStringList sampleFiles()
{
    const QString projects = QStringLiteral(FIXTURES_DIR "/projects/");
    const QString runtime = QStringLiteral("/usr/lib/gcc/x86_64-linux-gnu/12/adainclude/");
    return {projects + "conveyor/Source/Supervisor/scheduler.c",
            projects + "sample/Source/Gateway/dispatcher.c",
            projects + "conveyor/Source/Historian/archiver.adb",
            projects + "conveyor/Source/Arms/grip.adb",
            QStringLiteral("/usr/share/doc/libexpat1-dev/examples/outline.c"),
            QStringLiteral("/usr/share/doc/zlib1g-dev/examples/minigzip.c"),
            runtime + "a-dynpri.adb",
            runtime + "s-valuen.adb"};
}

// Inside the body of the handler nearest after the given fraction of a
// generated text (not in a branch that the scanner skips).
int positionInBodyNear(const QString &text, double fraction)
{
    return int(text.indexOf(QLatin1String("{\n\tL1_UINT32"), int(text.size() * fraction))) + 2;
}

// What a keystroke costs and reports: a character typed at `position` and
// taken back, each re-scanned and parsed, counted per keystroke.
struct KeystrokeWork
{
    qint64 tokensScanned;
    int functionReports;
};

KeystrokeWork keystrokeWork(SourceAnalysis &source, FunctionLog &log, int position)
{
    const qint64 before = source.tokensScanned();
    log.take();
    source.edit(position, 0, QStringLiteral("x"));
    source.parse();
    source.edit(position, 1, QString());
    source.parse();
    return {(source.tokensScanned() - before) / 2, int(log.take().size()) / 2};
}

void writeFile(const QString &path, const QString &text)
{
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    QVERIFY(file.write(text.toUtf8()) == text.toUtf8().size());
}

}  // namespace

class TestSourceEdits : public QObject
{
    Q_OBJECT
private slots:
    void anEditAfterABranchGivesWhatAFreshDocumentGives_data();
    void anEditAfterABranchGivesWhatAFreshDocumentGives();
    void undoAndRedoGiveWhatAFreshDocumentGives();
    void everySmallEditGivesWhatAFreshScanGives_data();
    void everySmallEditGivesWhatAFreshScanGives();
    void randomSessions_data();
    void randomSessions();
    void randomSessionsOnGeneratedSources_data();
    void randomSessionsOnGeneratedSources();
    void editsReportOnlyTheDefinitionsTheyChange_data();
    void editsReportOnlyTheDefinitionsTheyChange();
    void aCommentOnAnEndifLineLeavesLaterKeystrokesAsCheap();
    void aLongLookaheadGoesWithItsToken();
    void replacementsOverTheTextGiveWhatAFreshDocumentGives_data();
    void replacementsOverTheTextGiveWhatAFreshDocumentGives();
    void aReloadedFileGivesWhatAFreshDocumentGives();
};

void TestSourceEdits::anEditAfterABranchGivesWhatAFreshDocumentGives_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("where");  // the edit starts where this text first starts
    QTest::addColumn<int>("removed");
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<QStringList>("index");  // the names both documents report afterwards
    const QStringList none;
    const QStringList both{"f", "main"};
    QTest::newRow("the endif line deleted") << conditional << "#endif" << 7 << "" << none;
    QTest::newRow("x typed after endif") << conditional << "\nvoid f" << 0 << "x" << none;
    QTest::newRow("endif commented out") << conditional << "#endif" << 0 << "//" << none;
    QTest::newRow("endif typed back") << QString(conditional).remove("#endif\n") << "void f" << 0 << "#endif\n"
                                      << both;
    QTest::newRow("elif branch's endif deleted")
        << QString(conditional).replace("#else", "#elif B") << "#endif" << 7 << "" << none;
    // Healthy: the same edits where no branch runs on to the endif.
    QTest::newRow("plain ifdef, endif deleted")
        << QString(conditional).remove("#else\nint b;\n") << "#endif" << 7 << "" << both;
    QTest::newRow("if 0, x typed after endif")
        << QString(conditional).replace("#ifdef A", "#if 0") << "\nvoid f" << 0 << "x" << both;
    QTest::newRow("a line typed after endif") << conditional << "void f" << 0 << "int c;\n" << both;
}

// An edit of the line that closes an else or elif branch (which runs on to
// that line) re-reads the branch, as a fresh scan reads it.
void TestSourceEdits::anEditAfterABranchGivesWhatAFreshDocumentGives()
{
    QFETCH(QString, text);
    QFETCH(QString, where);
    QFETCH(int, removed);
    QFETCH(QString, inserted);
    QFETCH(QStringList, index);
    const int position = text.indexOf(where);
    QVERIFY(position >= 0);
    Session session({QStringLiteral("edited.c"), text});
    session.apply({Step::Replace, position, removed, inserted});
    QCOMPARE(session.difference(), QString());
    IndexedDocument fresh(QStringLiteral("fresh.c"));
    fresh.document.setPlainText(session.document().toPlainText());
    fresh.document.parse();
    QStringList names;
    for (const QString &entry : qAsConst(fresh.index))
        names.append(entry.section(QLatin1Char(':'), 0, 0));
    names.sort();
    QCOMPARE(names, index);
}

void TestSourceEdits::undoAndRedoGiveWhatAFreshDocumentGives()
{
    Session session({QStringLiteral("edited.c"), conditional});
    const int endif = conditional.indexOf("#endif");
    const QVector<Step> steps{{Step::Replace, endif, 7, QString()}, {Step::Undo, 0, 0, QString()},
                              {Step::Redo, 0, 0, QString()},        {Step::Undo, 0, 0, QString()},
                              {Step::Replace, endif + 6, 0, "x"},   {Step::Undo, 0, 0, QString()},
                              {Step::Replace, endif, 0, "//"},      {Step::Undo, 0, 0, QString()},
                              {Step::Redo, 0, 0, QString()}};
    for (const Step &step : steps) {
        session.apply(step);
        QCOMPARE(session.difference(), QString());
    }
}

void TestSourceEdits::everySmallEditGivesWhatAFreshScanGives_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("text");
    QTest::newRow("else branch") << "t.c" << conditional;
    QTest::newRow("elif and if 0") << "t.c"
                                   << "#if 0\nint a;\n#elif B\nint b;\n#  endif /* c */\nvoid f(void) { g(x); }\n";
    QTest::newRow("numbers and dots") << "t.c" << "int x = 1e+y + a..b + 0x;\nvoid f(void) { g(.5); }\n";
    QTest::newRow("comments and literals") << "t.c" << "/* a */ int b; // c\\\nchar *d = \"e\\\"\" 'f';\n/* g *";
    QTest::newRow("Ada") << "t.adb" << "procedure P is begin X := A'First + 'b'; -- c\n Q (\"d\"\"e\"); end P;\n";
}

// Each one-character insertion or deletion anywhere in the text gives the
// tokens and the tree that a fresh scan and parse of the new text give.
void TestSourceEdits::everySmallEditGivesWhatAFreshScanGives()
{
    QFETCH(QString, fileName);
    QFETCH(QString, text);
    const QString inserted = QStringLiteral("x0\n#/\x2a\x22\x27 .e-\\");
    for (int position = 0; position <= text.size(); ++position) {
        for (int variant = 0; variant <= inserted.size(); ++variant) {
            const bool deletion = variant == inserted.size();
            if (deletion && position == text.size())
                continue;
            SourceAnalysis source(fileName);
            source.edit(0, 0, text);
            source.parse();
            source.edit(position, deletion ? 1 : 0, deletion ? QString() : QString(inserted.at(variant)));
            SourceAnalysis fresh(fileName);
            fresh.edit(0, 0, source.text());
            const QString where = QStringLiteral("edit %1 at %2").arg(variant).arg(position);
            QVERIFY2(storedTokens(source) == storedTokens(fresh), qPrintable(where));
            QCOMPARE(source.parse(), fresh.parse());
            QVERIFY2(treeText(source.nodes()) == treeText(fresh.nodes()), qPrintable(where));
        }
    }
}

void TestSourceEdits::randomSessions_data()
{
    QTest::addColumn<QString>("path");
    QTest::addColumn<quint32>("seed");
    for (const QString &path : sampleFiles())
        for (quint32 seed : {1u, 2u})
            QTest::addRow("%s, seed %u", qPrintable(QFileInfo(path).fileName()), seed) << path << seed;
}

void TestSourceEdits::randomSessions()
{
    QFETCH(QString, path);
    QFETCH(quint32, seed);
    const Sample sample = Sample::read(path);
    if (sample.name.isEmpty())
        QSKIP("the file is not on this machine");
    const Outcome outcome = run(sample, seed, 150);
    QVERIFY2(outcome.difference.isEmpty(), qPrintable(outcome.report(sample, seed)));
}

void TestSourceEdits::randomSessionsOnGeneratedSources_data()
{
    QTest::addColumn<int>("sample");
    QTest::addColumn<quint32>("seed");
    const QVector<Sample> samples = generatedSamples();
    for (int i = 0; i < samples.size(); ++i)
        for (quint32 seed : {1u, 2u})
            QTest::addRow("%s, seed %u", qPrintable(samples.at(i).name), seed) << i << seed;
}

// Sources with line comments only, and with block comments opened far from
// where they close, which the edits open, close and move.
void TestSourceEdits::randomSessionsOnGeneratedSources()
{
    QFETCH(int, sample);
    QFETCH(quint32, seed);
    const Sample source = generatedSamples().at(sample);
    const Outcome outcome = run(source, seed, 150);
    QVERIFY2(outcome.difference.isEmpty(), qPrintable(outcome.report(source, seed)));
}

void TestSourceEdits::editsReportOnlyTheDefinitionsTheyChange_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("where");  // the edit starts where this text first ends
    QTest::addColumn<int>("removed");
    QTest::addColumn<QString>("inserted");
    QTest::addColumn<QStringList>("atTheEdit");  // the reports of the re-scan
    QTest::addColumn<QStringList>("byTheParse");
    const QString c = QStringLiteral("void f() { a(); }\n// note\n\nvoid g() { b(); }\nvoid h() { c(); }\n");
    const QString ada = QStringLiteral("procedure P is begin null; end P;\n-- note\nprocedure Q is begin null; end Q;\n");
    const QStringList none;
    QTest::newRow("C, typed in a comment between definitions") << "t.c" << c << "// no" << 0 << "x" << none << none;
    QTest::newRow("C, a line put between definitions") << "t.c" << c << "note\n" << 0 << "\n" << none << none;
    QTest::newRow("C, a line put right before a definition") << "t.c" << c << "note\n\n" << 0 << "\n" << none
                                                              << none;
    // The scanner looked at the character after a token to end it.
    QTest::newRow("C, typed right after a definition") << "t.c" << c << "{ a(); }" << 0 << " " << QStringList{"-f"}
                                                       << QStringList{"+f"};
    QTest::newRow("C, a definition deleted") << "t.c" << c << "note\n\n" << 18 << "" << QStringList{"-g"} << none;
    QTest::newRow("C, typed in a body") << "t.c" << c << "{ b();" << 0 << " x();" << QStringList{"-g"}
                                        << QStringList{"+g"};
    QTest::newRow("Ada, typed in a comment between definitions")
        << "t.adb" << ada << "-- no" << 0 << "x" << none << none;
    QTest::newRow("Ada, typed in a body") << "t.adb" << ada << "begin" << 0 << " X;" << QStringList{"-P"}
                                          << QStringList{"+P"};
}

// An edit reports the definitions whose tokens it changes, and not those
// before or after it: a definition that ends before the edited text stays
// whole, and the parser re-uses it.
void TestSourceEdits::editsReportOnlyTheDefinitionsTheyChange()
{
    QFETCH(QString, fileName);
    QFETCH(QString, text);
    QFETCH(QString, where);
    QFETCH(int, removed);
    QFETCH(QString, inserted);
    QFETCH(QStringList, atTheEdit);
    QFETCH(QStringList, byTheParse);
    SourceAnalysis source(fileName);
    FunctionLog log(source.parser());
    source.edit(0, 0, text);
    QVERIFY(source.parse());
    log.take();
    source.edit(int(text.indexOf(where)) + int(where.size()), removed, inserted);
    QCOMPARE(log.take(), atTheEdit);
    QVERIFY(source.parse());
    QCOMPARE(log.take(), byTheParse);
    SourceAnalysis fresh(fileName);
    fresh.edit(0, 0, source.text());
    QVERIFY(fresh.parse());
    QCOMPARE(treeText(source.nodes()), treeText(fresh.nodes()));
}

// A block comment typed key by key on the line of an #endif, so that it is
// open before it closes, and taken out again by Backspaces: the keystrokes at
// the top, the middle and the end of the file then scan about as many tokens
// as they did before, and report only the function they are typed in.
void TestSourceEdits::aCommentOnAnEndifLineLeavesLaterKeystrokesAsCheap()
{
    const QString text = lineCommentSource(3000, 10);
    SourceAnalysis source(QStringLiteral("t.c"));
    FunctionLog log(source.parser());
    source.edit(0, 0, text);
    QVERIFY(source.parse());
    const double fractions[] = {0.0, 0.5, 0.98};
    QVector<KeystrokeWork> opened;
    for (double fraction : fractions)
        opened.append(keystrokeWork(source, log, positionInBodyNear(text, fraction)));
    for (const KeystrokeWork &work : qAsConst(opened)) {
        QVERIFY2(work.tokensScanned < 20, qPrintable(QString::number(work.tokensScanned)));
        QCOMPARE(work.functionReports, 2);  // removed at the edit, added by the parse
    }
    const auto compareWithOpened = [&](const char *state) {
        for (int i = 0; i < 3; ++i) {
            const KeystrokeWork work = keystrokeWork(source, log, positionInBodyNear(source.text(), fractions[i]));
            const QString where = QStringLiteral("%1, at %2: %3 tokens, %4 reports")
                                      .arg(QLatin1String(state)).arg(fractions[i])
                                      .arg(work.tokensScanned).arg(work.functionReports);
            QVERIFY2(work.tokensScanned <= opened.at(i).tokensScanned * 3 / 2, qPrintable(where));
            QVERIFY2(work.functionReports == opened.at(i).functionReports, qPrintable(where));
        }
    };
    const QString comment = QStringLiteral(" /* X */");
    const int endif = int(text.indexOf(QLatin1String("#endif"))) + 6;
    for (int i = 0; i < comment.size(); ++i) {
        source.edit(endif + i, 0, comment.mid(i, 1));
        source.parse();
    }
    compareWithOpened("with the comment");
    for (int i = comment.size(); i > 0; --i) {
        source.edit(endif + i - 1, 1, QString());
        source.parse();
    }
    QCOMPARE(source.text(), text);
    compareWithOpened("after the Backspaces");
}

// The lookahead of a branch whose #endif line opens a comment that closes far
// on is kept with the branch's token: deleting that token, or closing the
// comment, takes it away, and undo and redo bring back what the text holds.
void TestSourceEdits::aLongLookaheadGoesWithItsToken()
{
    const QString note = QStringLiteral("/* a note of many lines\n") + QString(QStringLiteral("   more of the note\n")).repeated(50)
        + QStringLiteral("*/\n");
    const QString text = QStringLiteral("#ifdef A\nint a;\n#else\nint b;\n#endif ") + note + handlerSource(1);
    Session session({QStringLiteral("edited.c"), text});
    SourceAnalysis &analysis = session.document().analysis();
    QVERIFY(analysis.nodes().longestLookahead() > note.size());
    const QVector<Step> steps{
        {Step::Replace, int(text.indexOf("#else")), 13, QString()},  // the #else line and its branch
        {Step::Undo, 0, 0, QString()},
        {Step::Redo, 0, 0, QString()},
        {Step::Undo, 0, 0, QString()},
        {Step::Replace, int(text.indexOf("a note")), 0, QStringLiteral("*/")},  // the note closed at once
        {Step::Undo, 0, 0, QString()}};
    const QList<bool> longAfter{false, true, false, true, false, true};
    for (int i = 0; i < steps.size(); ++i) {
        session.apply(steps.at(i));
        QCOMPARE(session.difference(), QString());
        QCOMPARE(analysis.nodes().longestLookahead() > note.size(), longAfter.at(i));
    }
}

void TestSourceEdits::replacementsOverTheTextGiveWhatAFreshDocumentGives_data()
{
    QTest::addColumn<QString>("term");
    QTest::addColumn<QString>("replacement");
    QTest::newRow("every endif opens a comment") << "#endif" << "#endif /*";
    QTest::newRow("every else closes one") << "#else" << "*/ #else";
    QTest::newRow("every handler comment becomes a block comment") << "// Handler" << "/* Handler";
}

// Replacements all over the text in one step, as Replace all and the model's
// edits of a source over the project make them, with their undo and redo.
void TestSourceEdits::replacementsOverTheTextGiveWhatAFreshDocumentGives()
{
    QFETCH(QString, term);
    QFETCH(QString, replacement);
    const QString text = lineCommentSource(300, 3);
    for (bool byModel : {false, true}) {
        Session session({QStringLiteral("edited.c"), text});
        QVector<TypedChanges::Replacement> replacements;
        for (int at = int(text.lastIndexOf(term)); at >= 0; at = at > 0 ? int(text.lastIndexOf(term, at - 1)) : -1)
            replacements.append({at, int(term.size()), replacement});
        QVERIFY(replacements.size() > 3);
        if (byModel) {
            session.document().writeForModel(replacements);
        } else {
            QTextCursor cursor(&session.document());
            cursor.beginEditBlock();
            for (const TypedChanges::Replacement &r : qAsConst(replacements)) {
                cursor.setPosition(r.position);
                cursor.setPosition(r.position + r.length, QTextCursor::KeepAnchor);
                cursor.insertText(r.text);
            }
            cursor.endEditBlock();
        }
        QCOMPARE(session.difference(), QString());
        for (Step::Kind kind : {Step::Undo, Step::Redo, Step::Undo}) {
            session.apply({kind, 0, 0, QString()});
            QCOMPARE(session.difference(), QString());
        }
        QCOMPARE(session.document().text(), text);
    }
}

// A file changed on disk and read in again, over a document whose tokens
// looked far: the new text is analysed as a fresh document analyses it.
void TestSourceEdits::aReloadedFileGivesWhatAFreshDocumentGives()
{
    QTemporaryDir dir;
    const QString text = farCommentSource(12);
    const QString path = dir.filePath(QStringLiteral("edited.c"));
    writeFile(path, text);
    Session session({QStringLiteral("edited.c"), text}, dir.path());
    session.apply({Step::Replace, int(text.indexOf("#endif")) + 6, 0, QStringLiteral(" /* open")});
    QCOMPARE(session.difference(), QString());
    for (const QString &changed : {QString(text).replace("#endif /*", "#endif //"), text, QString()}) {
        writeFile(path, changed);
        QVERIFY(session.document().reload());
        QCOMPARE(session.document().text(), changed);
        QCOMPARE(session.difference(), QString());
    }
}

QTEST_MAIN(TestSourceEdits)
#include "tst_sourceedits.moc"
