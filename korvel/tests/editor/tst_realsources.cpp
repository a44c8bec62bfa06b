#include "editor/SourceAnalysis.h"

#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

// C and Ada sources that ship with this machine, written by others, against
// the definitions that ctags finds in them.
namespace {

// Files where ctags and the grammar disagree, with the reason.
const QMap<QString, QString> knownDifferences = {
    {QStringLiteral("/usr/share/doc/libpng-dev/examples/example.c"),
     QStringLiteral("the whole file lies under #if 0, which ctags skips; the parser steps over "
                    "preprocessor lines and reads the code")},
};

QStringList filesUnder(const QStringList &folders, const QStringList &patterns)
{
    QStringList files;
    for (const QString &folder : folders) {
        QDirIterator it(folder, patterns, QDir::Files, QDirIterator::Subdirectories);
        while (it.hasNext())
            files.append(it.next());
    }
    files.sort();
    return files;
}

// Definitions per file in the order of the file, by one run of ctags.
QHash<QString, QStringList> ctagsDefinitions(const QStringList &files, const QStringList &kindOptions)
{
    QProcess ctags;
    ctags.start(QStringLiteral("ctags"),
                QStringList{"-f", "-", "--sort=no", "-L", "-"} + kindOptions);
    if (!ctags.waitForStarted())
        return {};
    ctags.write(files.join(QLatin1Char('\n')).toUtf8() + '\n');
    ctags.closeWriteChannel();
    ctags.waitForFinished(-1);
    QHash<QString, QStringList> definitions;
    for (const QByteArray &line : ctags.readAllStandardOutput().split('\n')) {
        const QList<QByteArray> fields = line.split('\t');
        if (fields.size() > 1)
            definitions[QString::fromUtf8(fields[1])].append(QString::fromUtf8(fields[0]));
    }
    return definitions;
}

QString readSource(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    QByteArray bytes = file.readAll();
    const int nul = bytes.indexOf('\0');
    if (nul >= 0)
        bytes.truncate(nul);
    return QString::fromUtf8(bytes);
}

struct ParseResult
{
    bool accepted;
    QStringList names;
    qint64 milliseconds;
};

ParseResult parseFile(const QString &path)
{
    SourceAnalysis source(path);
    ParseResult result{false, {}, 0};
    QObject::connect(source.parser(), &FlowParser::functionAdded,
                     [&result](const FunctionDefinitionInfo &f) { result.names.append(f.name); });
    QElapsedTimer timer;
    timer.start();
    source.edit(0, 0, readSource(path));
    result.accepted = source.parse();
    result.milliseconds = timer.elapsed();
    return result;
}

}  // namespace

class TestRealSources : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cDefinitionsMatchCtags();
    void adaRuntimeSourcesParse();
};

void TestRealSources::initTestCase()
{
    if (QStandardPaths::findExecutable(QStringLiteral("ctags")).isEmpty())
        QSKIP("ctags is not installed");
}

void TestRealSources::cDefinitionsMatchCtags()
{
    const QStringList files = filesUnder({"/usr/share/doc", "/usr/include/X11/Xtrans"}, {"*.c"});
    if (files.isEmpty())
        QSKIP("no C sources on this machine");
    const QHash<QString, QStringList> tags =
        ctagsDefinitions(files, {"--language-force=C", "--kinds-C=f"});
    int complete = 0;
    for (const QString &path : files) {
        if (knownDifferences.contains(path))
            continue;
        const ParseResult ours = parseFile(path);
        const QStringList theirs = tags.value(path);
        if (ours.accepted) {
            ++complete;
            QVERIFY2(ours.names == theirs, qPrintable(path));
        } else {
            // The parse stops at what the grammar does not know (variadic
            // parameters, K&R definitions, nested initializer braces, macros
            // that make a function's name); what it reported before is exact.
            QVERIFY2(theirs.mid(0, ours.names.size()) == ours.names, qPrintable(path));
        }
    }
    qInfo("%d of %d C files parsed to the end", complete, int(files.size()));
}

void TestRealSources::adaRuntimeSourcesParse()
{
    const QStringList folders = filesUnder({"/usr/lib/gcc"}, {"a-except.ads"});
    QStringList runtime;
    for (const QString &file : folders)
        runtime.append(QFileInfo(file).absolutePath());
    const QStringList files = filesUnder(runtime, {"*.adb", "*.ads"});
    if (files.isEmpty())
        QSKIP("no GNAT runtime sources on this machine");
    const QHash<QString, QStringList> tags =
        ctagsDefinitions(files, {"--language-force=Ada", "--kinds-Ada=rR"});
    for (const QString &path : files) {
        const ParseResult ours = parseFile(path);
        // Not a speed check: a guard against a parse that does not end.
        QVERIFY2(ours.milliseconds < 20000, qPrintable(path));
        for (const QString &name : ours.names)
            QVERIFY2(tags.value(path).contains(name), qPrintable(path + QLatin1Char(':') + name));
    }
}

QTEST_GUILESS_MAIN(TestRealSources)
#include "tst_realsources.moc"
