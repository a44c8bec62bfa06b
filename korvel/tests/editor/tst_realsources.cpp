#include "CtagsComparison.h"

#include <QStandardPaths>
#include <QtTest>

// C and Ada sources that others wrote (those Debian installs on this machine,
// and the Debian source packages that bench/korvel-editor/fetch-corpus.sh
// fetches when it has been run), against the definitions that ctags finds in
// them: recall and precision per corpus, and which files parse to their end.
namespace {

using namespace ctagscomparison;

struct Expectation
{
    double recall;
    // Files that do not parse to their end, with the reason.
    QMap<QString, QString> stopping;
};

const QString macroStatement = QStringLiteral("a macro used as a statement or declaration, without semicolon");

// The known differences, per corpus. Everywhere else recall is at least
// 0.97, precision (ctags' definitions and those it finds when it reads the
// file from them on) at least 0.99, and every file parses to its end.
const QMap<QString, Expectation> expectations = {
    {QStringLiteral("GNAT runtime"),
     {0.97,
      {{"a-cbprqu.ads", "an entry declaration after 'is new ... with'"},
       {"a-cbsyqu.ads", "an entry declaration after 'is new ... with'"},
       {"a-cuprqu.ads", "an entry declaration after 'is new ... with'"},
       {"a-cusyqu.ads", "an entry declaration after 'is new ... with'"}}}},
    {QStringLiteral("C examples"),
     {0.97,
      {{"nettle-openssl.c", macroStatement}}}},
    {QStringLiteral("lua5.4"), {0.97, {{"lctype.h", macroStatement}, {"lopcodes.h", macroStatement}}}},
    {QStringLiteral("less"), {0.97, {{"filename.c", "a macro that makes the parenthesised head of a for loop"}}}},
    {QStringLiteral("bash"),
     {0.97,
      {{"input.c", "a function whose body the second branch of a conditional closes"},
       {"readline.c", "a loop whose body the second branch of a conditional closes"}}}},
    {QStringLiteral("sqlite3"), {0.97, {{"App.xaml.h", "C++: a class with virtual members"}}}},
};

}  // namespace

class TestRealSources : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void definitionsMatchCtags_data();
    void definitionsMatchCtags();

private:
    QList<Corpus> corpora;
};

void TestRealSources::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("ctags")).isEmpty())
        QSKIP("ctags is not installed");
    corpora = defaultCorpora(fetchedCorpusFolder());
    if (corpora.isEmpty())
        QSKIP("no C or Ada sources on this machine");
}

void TestRealSources::definitionsMatchCtags_data()
{
    QTest::addColumn<int>("corpus");
    for (int i = 0; i < corpora.size(); ++i)
        QTest::newRow(qPrintable(corpora.at(i).name)) << i;
}

void TestRealSources::definitionsMatchCtags()
{
    QFETCH(int, corpus);
    const Corpus &sources = corpora.at(corpus);
    const CorpusResult result = compareCorpus(sources.name, sources.files, sources.ada);
    const Expectation expected = expectations.value(sources.name, Expectation{0.97, {}});
    qInfo("%s: %d files, %d parse to their end, recall %.4f, precision %.4f", qPrintable(sources.name),
          int(result.files.size()), result.parsedToEnd(), result.recall(), result.precision());
    QVERIFY2(result.theirs() > 0, "ctags found no definitions");
    QVERIFY2(result.recall() >= expected.recall, qPrintable(QString::number(result.recall())));
    QVERIFY2(result.precision() >= 0.99, qPrintable(QString::number(result.precision())));
    for (const FileResult &file : result.files)
        QVERIFY2(file.parsedToEnd || expected.stopping.contains(QFileInfo(file.path).fileName()),
                 qPrintable(file.path));
}

QTEST_GUILESS_MAIN(TestRealSources)
#include "tst_realsources.moc"
