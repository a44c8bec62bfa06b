#include "editor/SourceAnalysis.h"
#include "TestSupport.h"

#include <QRandomGenerator>
#include <QtTest>

namespace {

struct Language
{
    QString fileName;
    QString (*function)(int index, QRandomGenerator &random);
    QString definitionStart;  // how a definition begins at the start of a line
    QStringList snippets;
};

QString cFunction(int index, QRandomGenerator &random)
{
    QString body;
    const int statements = 1 + random.bounded(4);
    for (int s = 0; s < statements; ++s) {
        switch (random.bounded(5)) {
        case 0: body += QStringLiteral("  send(hub%1, &p);\n").arg(s); break;
        case 1: body += QStringLiteral("  if (x) g(y); else { h(z, 1); }\n"); break;
        case 2: body += QStringLiteral("  /* note */ s = \"a;b\" + 'c';\n"); break;
        case 3: body += QStringLiteral("  for (i = 0; i < n; i++) k(m(i));\n"); break;
        default: body += QStringLiteral("  // line\n  return f%1(a);\n").arg(index); break;
        }
    }
    return QStringLiteral("#define D%1 1\nint f%1(int a)\n{\n%2}\n").arg(index).arg(body);
}

QString adaFunction(int index, QRandomGenerator &random)
{
    QString body;
    const int statements = 1 + random.bounded(4);
    for (int s = 0; s < statements; ++s) {
        switch (random.bounded(4)) {
        case 0: body += QStringLiteral("   Hub.Send (X);\n"); break;
        case 1: body += QStringLiteral("   if X then Y := 1; else Put (\"x\"); end if;\n"); break;
        case 2: body += QStringLiteral("   -- note\n   for I in 1 .. 10 loop Io.Put (I); end loop;\n"); break;
        default: body += QStringLiteral("   null;\n"); break;
        }
    }
    return QStringLiteral("procedure P%1 (A : in Integer) is\n   X : Integer;\nbegin\n%2end P%1;\n")
        .arg(index).arg(body);
}

const Language cLanguage{
    QStringLiteral("random.c"), cFunction, QStringLiteral("#define"),
    {"/*", "*/", "//", "\n", "f(x);", " if (a) b(c); ", "void k() { m(n); }\n", "\"", "'", "#define X\n",
     "{", "}", "(", ")", ";", " ", "q", "...", "\\", "= )", ")) {", "#else\n", "#endif\n"}};

const Language adaLanguage{
    QStringLiteral("random.adb"), adaFunction, QStringLiteral("procedure"),
    {"--", "\n", "Q.R (X);", " begin ", " end ", ";", "(", ")", "\"", "'", " is ", " X : Integer; ", "null;",
     "procedure K (B : Integer) is Y : Integer; begin null; end K;\n", " ", "q", "."}};

// Starts of the definitions at the start of a line, and the text's end.
QList<int> definitionStarts(const QString &text, const QString &start)
{
    QList<int> starts;
    for (int i = text.indexOf(start); i >= 0; i = text.indexOf(start, i + 1))
        if (i == 0 || text.at(i - 1) == QLatin1Char('\n'))
            starts.append(i);
    return starts;
}

}  // namespace

// An edit of a text and the edit that undoes it.
struct Edit
{
    int position;
    int removed;
    QString inserted;

    Edit inverse(const QString &textBefore) const
    {
        return {position, inserted.size(), textBefore.mid(position, removed)};
    }
};

// Random edits of a scanned and parsed text, each compared with a fresh scan
// and a fresh parse, recovered errors included. Edits that
// break the text are soon undone again, one by one, so that damaged trees are
// repaired about as often as they are broken.
class TestIncremental : public QObject
{
    Q_OBJECT
private slots:
    void randomEdits_data();
    void randomEdits();

private:
    static Edit randomEdit(const QString &text, const Language &language, QRandomGenerator &random);
    static QString initialText(const Language &language, QRandomGenerator &random, int functions);
    // Applies the edit, checks the stored tokens and, when asked, the parse;
    // tells whether the new text parses from scratch.
    bool applyAndCheck(SourceAnalysis &source, const Edit &edit, const Language &language,
                       LiveFunctions &live, bool parse);

    int comparisons = 0;
    int acceptedComparisons = 0;
};

QString TestIncremental::initialText(const Language &language, QRandomGenerator &random, int functions)
{
    QString text;
    for (int i = 0; i < functions; ++i)
        text += language.function(i, random);
    return text;
}

Edit TestIncremental::randomEdit(const QString &text, const Language &language, QRandomGenerator &random)
{
    const int position = random.bounded(text.size() + 1);
    switch (random.bounded(8)) {
    case 0:
    case 1:
        return {position, 0, QString(QChar(ushort(32 + random.bounded(95))))};
    case 2:
    case 3:
        return {position, 0, language.snippets.at(random.bounded(language.snippets.size()))};
    case 4:
        return {position, qMin(1 + random.bounded(20), text.size() - position), QString()};
    case 5: {
        const QList<int> starts = definitionStarts(text, language.definitionStart);
        if (starts.size() < 2)
            return {position, 0, QStringLiteral("\n")};
        const int i = random.bounded(starts.size() - 1);
        return {starts[i], starts[i + 1] - starts[i], QString()};
    }
    case 6: {
        const QList<int> starts = definitionStarts(text, language.definitionStart);
        const int at = starts.isEmpty() ? text.size() : starts.at(random.bounded(starts.size()));
        return {at, 0, language.function(100 + random.bounded(50), random)};
    }
    default:
        if (text.size() > 6000 || random.bounded(20) == 0)
            return {0, text.size(), initialText(language, random, 10)};
        return {position, 0, QStringLiteral("\n")};
    }
}

bool TestIncremental::applyAndCheck(SourceAnalysis &source, const Edit &edit, const Language &language,
                                    LiveFunctions &live, bool parse)
{
    source.edit(edit.position, edit.removed, edit.inserted);
    SourceAnalysis fresh(language.fileName);
    LiveFunctions freshLive(fresh.parser());
    fresh.edit(0, 0, source.text());
    const bool freshAccepted = fresh.parse();
    [&] {
        QCOMPARE(storedTokens(source), storedTokens(fresh));
        if (!parse)
            return;
        const bool incrementalAccepted = source.parse();
        // Recovery included: a text with errors gives the same tree, the
        // same definitions and the same first error as a fresh parse.
        QCOMPARE(incrementalAccepted, freshAccepted);
        QCOMPARE(treeText(source.nodes()), treeText(fresh.nodes()));
        QCOMPARE(regionErrors(source), regionErrors(fresh));
        QCOMPARE(live.sorted(), freshLive.sorted());
        if (freshAccepted)
            ++acceptedComparisons;
        else
            QCOMPARE(source.parser()->errorPosition(), fresh.parser()->errorPosition());
        ++comparisons;
        QVERIFY(live.errors.isEmpty());
        QCOMPARE(live.sorted(), definitionsInTree(source.nodes(), source.parser()));
    }();
    return freshAccepted;
}

void TestIncremental::randomEdits_data()
{
    QTest::addColumn<bool>("ada");
    QTest::addColumn<quint32>("seed");
    for (quint32 seed : {1u, 2u, 3u, 4u, 5u, 6u}) {
        QTest::addRow("C, seed %u", seed) << false << seed;
        QTest::addRow("Ada, seed %u", seed) << true << seed;
    }
}

void TestIncremental::randomEdits()
{
    QFETCH(bool, ada);
    QFETCH(quint32, seed);
    const Language &language = ada ? adaLanguage : cLanguage;
    QRandomGenerator random(seed);
    SourceAnalysis source(language.fileName);
    LiveFunctions live(source.parser());
    source.edit(0, 0, initialText(language, random, 10));
    QVERIFY(source.parse());

    comparisons = 0;
    acceptedComparisons = 0;
    QVector<Edit> undoToValid;  // edits that undo the breaking ones, last first
    for (int step = 0; step < 1000; ++step) {
        const QString before = source.text();
        const Edit edit = randomEdit(before, language, random);
        const bool parses = applyAndCheck(source, edit, language, live, random.bounded(2) == 0);
        if (QTest::currentTestFailed())
            return;
        if (parses) {
            undoToValid.clear();
            continue;
        }
        undoToValid.prepend(edit.inverse(before));
        if (undoToValid.size() < 4 && random.bounded(3) == 0)
            continue;
        for (const Edit &undo : qAsConst(undoToValid)) {
            applyAndCheck(source, undo, language, live, random.bounded(3) != 0);
            if (QTest::currentTestFailed())
                return;
        }
        undoToValid.clear();
    }
    // Most texts hold errors once edits have piled up, as the grammars read
    // nearly anything; both kinds of text must have been compared often.
    QVERIFY2(comparisons > 400, qPrintable(QString::number(comparisons)));
    QVERIFY2(acceptedComparisons > 25, qPrintable(QString::number(acceptedComparisons)));
    QVERIFY2(comparisons - acceptedComparisons > 150, qPrintable(QString::number(comparisons)));
}

QTEST_GUILESS_MAIN(TestIncremental)
#include "tst_incremental.moc"
