#include "SourceEdits.h"

#include <QFileInfo>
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

QTEST_MAIN(TestSourceEdits)
#include "tst_sourceedits.moc"
