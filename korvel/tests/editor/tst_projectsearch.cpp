// Matching a term within lines, and the project search over the Include and
// Source folders: its hits, the files it lists, leaves out and reads.
#include "editor/ProjectSearch.h"
#include "editor/SourceFile.h"
#include "editor/TermMatcher.h"

#include <algorithm>

#include <QDir>
#include <QFile>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// The hits as "line:column:end:text", one per hit.
QStringList describe(const QVector<ProjectSearch::Hit> &hits)
{
    QStringList rows;
    // The column counts from the start of the line, but the end is an offset in the whole text. In
    // "one\n\nthree one\n" the second hit has column 6 and end 14, as its line starts at 5. The
    // line text is filled in last, so that a percent sign and digit in it are not taken for a
    // placeholder.
    for (const ProjectSearch::Hit &hit : hits)
        rows << QStringLiteral("%1:%2:%3:%4").arg(hit.line).arg(hit.column).arg(hit.end).arg(hit.lineText);
    return rows;
}

// Creates the folders on the way. The file is opened without text mode, so CR LF and zero bytes
// reach the disk as given.
void writeFile(const QDir &root, const QString &relative, const QByteArray &bytes)
{
    QDir().mkpath(QFileInfo(root.filePath(relative)).absolutePath());
    QFile file(root.filePath(relative));
    // A failure here marks the running test as failed but returns from this helper alone.
    QVERIFY(file.open(QIODevice::WriteOnly));
    QCOMPARE(file.write(bytes), qint64(bytes.size()));
}

} // namespace

// The tests share one project folder, which initTestCase() fills once and the others just read.
// Tests that need different files make a temporary folder of their own, so the expected lists here
// stay valid in whatever order the tests run.
class ProjectSearchTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    QDir root() const { return QDir(m_dir.path()); }

    // Sets the folder and the term and leaves the rest at its defaults, under which case is
    // ignored: "limit" also finds LIMIT.
    ProjectSearch::Request request(const QString &term) const
    {
        ProjectSearch::Request request;
        request.projectDirectory = m_dir.path();
        request.term = term;
        return request;
    }

    // The files with hits as "relative path (n)".
    QStringList filesOf(const ProjectSearch::Result &result) const
    {
        QStringList files;
        for (const ProjectSearch::File &file : result.files)
            files << QStringLiteral("%1 (%2)").arg(root().relativeFilePath(file.path)).arg(file.hits.size());
        return files;
    }

private slots:
    // Runs once before the tests. A new file that contains "limit" under Include or Source changes
    // the lists expected further down.
    void initTestCase()
    {
        QVERIFY(m_dir.isValid());
        writeFile(root(), "Include/defs.h", "#define LIMIT 10\n");
        // Four hits for "limit" when case is ignored: two in the first line, none in the second,
        // two in the third.
        writeFile(root(), "Source/main.c", "int limit = LIMIT;\nint other;\nint x = limit + limit;\n");
        // Differs from main.c in the case of its extension alone, so the tests need a file system
        // that tells the two apart.
        writeFile(root(), "Source/main.C", "limit\r\nlimit\r\n");
        writeFile(root(), "Source/node/node.c", "void f(void) {}\nint limit;\n");
        // The trash folder is left out as a folder, not for its leading dot: .hidden.c beside it
        // is listed and searched.
        writeFile(root(), "Source/.trash/old.c", "limit\n");
        writeFile(root(), "Source/.hidden.c", "limit\n");
        // The explicit length keeps the zero byte, at which the literal would otherwise end. The
        // file is listed but gives no hits.
        writeFile(root(), "Source/logo.bin", QByteArray("limit\0\x01", 7));
        // This file and notes.c hold the term but lie outside Include and Source, so they must not
        // appear in any result.
        writeFile(root(), "Configuration/sample.system", "limit\n");
        writeFile(root(), "notes.c", "limit\n");
    }

    // Lines of text searched for a term: which matches count and where.
    void hits_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("term");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("two in one line, each its own") << "a x b x\nc" << "x" << false << false
                                                       << QStringList{"1:2:3:a x b x", "1:6:7:a x b x"};
        QTest::newRow("line numbers and offsets") << "one\n\nthree one\n" << "one" << false << false
                                                  << QStringList{"1:0:3:one", "3:6:14:three one"};
        QTest::newRow("ignoring case") << "Foo fOO" << "foo" << false << false << QStringList{"1:0:3:Foo fOO", "1:4:7:Foo fOO"};
        QTest::newRow("minding case") << "Foo foo" << "foo" << true << false << QStringList{"1:4:7:Foo foo"};
        // An underscore separates words here, unlike in the usual regular expression word
        // boundary.
        QTest::newRow("whole word: underscores bound words") << "a_x_b" << "x" << false << true << QStringList{"1:2:3:a_x_b"};
        QTest::newRow("whole word: letters do not") << "ax xa x1" << "x" << false << true << QStringList();
        QTest::newRow("whole word: at both ends") << "x+x" << "x" << false << true << QStringList{"1:0:1:x+x", "1:2:3:x+x"};
        // The search goes on at the end of a match, so 0 to 2 and 2 to 4 count, but 1 to 3 does
        // not.
        QTest::newRow("matches do not overlap") << "aaaa" << "aa" << false << false << QStringList{"1:0:2:aaaa", "1:2:4:aaaa"};
        QTest::newRow("empty term finds nothing") << "abc" << "" << false << false << QStringList();
        QTest::newRow("no match spans a line break") << "ab\ncd" << "b\nc" << false << false << QStringList();
        // QTextCursor gives selected text with this character in place of line breaks, so a term
        // can contain it. It must not match the line feed.
        QTest::newRow("a paragraph separator matches nothing") << "ab\ncd" << QString("b") + QChar(0x2029) + "c" << false
                                                               << false << QStringList();
        // In ASCII, "[" and "{" differ by the same bit as "X" and "x". Folding case by that bit
        // alone would wrongly find "{X}" at 4.
        QTest::newRow("ignoring case folds letters only") << "[x] {X} [X]" << "[x]" << false << false
                                                          << QStringList{"1:0:3:[x] {X} [X]", "1:8:11:[x] {X} [X]"};
        // The attempt at 0 fails at its fifth character, after "abab". The match starts at 2,
        // within what was already compared, so the search may not skip all of that.
        QTest::newRow("a term repeated in itself") << "abababc" << "ababc" << true << false << QStringList{"1:2:7:abababc"};
        // The second line starts at offset 2, so column 4 and one character give the end 7.
        QTest::newRow("last line without a line end") << "x\nend x" << "x" << false << true << QStringList{"1:0:1:x", "2:4:7:end x"};
    }
    void hits()
    {
        QFETCH(QString, text);
        QFETCH(QString, term);
        QFETCH(bool, caseSensitive);
        QFETCH(bool, wholeWord);
        QFETCH(QStringList, expected);
        const TermMatcher matcher(term, caseSensitive, wholeWord);
        QCOMPARE(describe(ProjectSearch::hitsIn(text, matcher)), expected);
        // ASCII text is searched in its bytes alike.
        const bool ascii = std::all_of(text.begin(), text.end(), [](QChar c) { return c.unicode() < 0x80; });
        // The check over the term's characters is also true for an empty term, so isSearchable()
        // has to take part in the comparison.
        QCOMPARE(matcher.isAscii(),
                 matcher.isSearchable() && std::all_of(term.begin(), term.end(), [](QChar c) { return c.unicode() < 0x80; }));
        // In ASCII text each character is one byte, so byte offsets equal character offsets and
        // the same expected rows serve both searches.
        if (ascii && matcher.isAscii())
            QCOMPARE(describe(ProjectSearch::hitsInAscii(text.toLatin1(), matcher)), expected);
    }

    // Backward matching, as the find bar's Find Prev uses it.
    void lastIndex_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<QString>("term");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("expected");

        // The given position is the last one at which a match may start, not where it must end:
        // "ab" at 3 reaches beyond it and still counts.
        QTest::newRow("a match may start at from") << "ab ab" << "ab" << false << 3 << 3;
        QTest::newRow("before from") << "ab ab" << "ab" << false << 2 << 0;
        // A position past the end is treated as the end of the line.
        QTest::newRow("from past the end") << "ab ab" << "ab" << false << 99 << 3;
        // The "x" at 3 follows a letter and is passed over, and the search goes on back to the one
        // at 0.
        QTest::newRow("whole word skips inner matches") << "x ax" << "x" << true << 3 << 0;
        QTest::newRow("empty line") << "" << "x" << false << 5 << -1;
        // A negative position finds nothing. QString::lastIndexOf() would instead count it from
        // the end.
        QTest::newRow("negative from") << "x" << "x" << false << -1 << -1;
    }
    void lastIndex()
    {
        QFETCH(QString, line);
        QFETCH(QString, term);
        QFETCH(bool, wholeWord);
        QFETCH(int, from);
        QFETCH(int, expected);
        QCOMPARE(TermMatcher(term, false, wholeWord).lastIndexIn(line, from), expected);
    }

    // Include before Source, files before subfolders, the trash folder and
    // the other project folders left out.
    void listsIncludeThenSource()
    {
        // The paths are relative to the project folder. Names sort by character code, so main.C
        // comes before main.c. The binary file is still listed, as its content plays no part until
        // it is read.
        QCOMPARE(ProjectSearch::projectFiles(m_dir.path()),
                 QStringList({"Include/defs.h", "Source/.hidden.c", "Source/logo.bin", "Source/main.C", "Source/main.c",
                              "Source/node/node.c"}));
    }

    void missingFoldersGiveNoFiles()
    {
        // A project folder without Include and Source is no error: the list and the result are
        // empty.
        QTemporaryDir empty;
        QVERIFY(ProjectSearch::projectFiles(empty.path()).isEmpty());
        ProjectSearch::Request search;
        search.projectDirectory = empty.path();
        search.term = "x";
        QVERIFY(ProjectSearch::run(search).files.isEmpty());
    }

    void searchesWithMask_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QStringList>("expected");

        // The files come in the order in which they are listed. The binary file matches the mask
        // too but has no hits.
        QTest::newRow("every file") << "*" << QStringList{"Include/defs.h (1)", "Source/.hidden.c (1)", "Source/main.C (2)",
                                                          "Source/main.c (4)", "Source/node/node.c (1)"};
        QTest::newRow("*.c is case-sensitive") << "*.c" << QStringList{"Source/.hidden.c (1)", "Source/main.c (4)",
                                                                      "Source/node/node.c (1)"};
        // The set stands for one character and each question mark for exactly one. The mask is
        // held against the file name, not the path, or node.c in its subfolder would not match.
        QTest::newRow("question mark and set") << "[mn]???.?" << QStringList{"Source/main.C (2)", "Source/main.c (4)",
                                                                             "Source/node/node.c (1)"};
        // The mask has to cover the name to its end, so "main" does not match main.c.
        QTest::newRow("the whole name") << "main" << QStringList();
    }
    void searchesWithMask()
    {
        QFETCH(QString, mask);
        QFETCH(QStringList, expected);
        ProjectSearch::Request search = request("limit");
        search.fileMask = mask;
        QCOMPARE(filesOf(ProjectSearch::run(search)), expected);
    }

    // A mask that is no pattern searches nothing and says so.
    void anInvalidMaskIsRefused_data()
    {
        QTest::addColumn<QString>("mask");
        QTest::newRow("open set") << "[";
        QTest::newRow("open set after a name") << "main.[ch";
    }
    void anInvalidMaskIsRefused()
    {
        QFETCH(QString, mask);
        ProjectSearch::Request search = request("limit");
        search.fileMask = mask;
        const ProjectSearch::Result result = ProjectSearch::run(search);
        QVERIFY(result.files.isEmpty());
        QCOMPARE(result.refusal, "The file mask \"" + mask + "\" is not a valid wildcard pattern.");
        // The same request with a valid mask is accepted, so the refusal came from the mask and
        // not from the term or the folder.
        search.fileMask = "*";
        QVERIFY(ProjectSearch::run(search).refusal.isEmpty());
    }

    // Line ends read as the editor reads them, so that offsets fit its document.
    void readsAsTheEditorDoes()
    {
        ProjectSearch::Request search = request("limit");
        search.fileMask = "main.C";
        const ProjectSearch::Result result = ProjectSearch::run(search);
        QCOMPARE(result.files.size(), 1);
        // CR LF counts as one character: the second line starts at 6 and its hit ends at 11, where
        // a kept carriage return would make it 12. The line text does not contain it either.
        QCOMPARE(describe(result.files.first().hits), QStringList({"1:0:5:limit", "2:0:11:limit"}));
    }

    void binaryFilesAreLeftOutWithANote()
    {
        QTemporaryDir dir;
        const QDir folder(dir.path());
        // The length of 3 keeps the zero byte. The file contains the term twice, so its absence
        // from the results is due to its being binary.
        writeFile(folder, "Source/image.c", QByteArray("x\0x", 3));
        writeFile(folder, "Source/small.c", "x\n");
        ProjectSearch::Request search;
        search.projectDirectory = dir.path();
        search.term = "x";
        const ProjectSearch::Result result = ProjectSearch::run(search);
        QCOMPARE(result.files.size(), 1);
        QCOMPARE(result.files.first().path, folder.filePath("Source/small.c"));
        // A note names the file relative to the project folder, while the path of a file with hits
        // is the full one.
        QCOMPARE(result.notes, QStringList({"Source/image.c: binary file"}));
    }

    // A file of several pieces (and over 4 MB) is searched whole: the hits,
    // their lines and offsets are those of its whole text, also where a piece
    // ends, in a line longer than a piece and after line ends written as CR LF.
    void largeFilesAreSearchedWhole()
    {
        QTemporaryDir dir;
        const QDir folder(dir.path());
        // The file starts with a UTF-8 byte order mark, which is no part of the text: the first
        // hit has to be at column 0.
        QByteArray bytes = "\xEF\xBB\xBFMALLOC first line\r\n";
        // Fills at least three pieces and 5 MB. One line in 97 has the term, followed by a
        // character of two bytes, so byte offsets run further ahead of character offsets with each
        // such line. An end computed from bytes would soon be wrong.
        for (int line = 0; bytes.size() < qMax<qint64>(3 * ProjectSearch::pieceBytes, 5 << 20); ++line)
            bytes += line % 97 == 0 ? QByteArray("  p = MALLOC(n); /* \xC3\xA9 */\n") : QByteArray("  x = y + z;\n");
        // This line is longer than two pieces, so at least one piece holds no line end at all. The
        // last "MALLOC" has no line end after it.
        bytes += QByteArray(2 * ProjectSearch::pieceBytes, 'a') + " MALLOC in a long line\nMALLOC";
        writeFile(folder, "Source/sqlite3.c", bytes);
        ProjectSearch::Request search;
        search.projectDirectory = dir.path();
        search.term = "MALLOC";
        search.caseSensitive = true;
        const ProjectSearch::Result result = ProjectSearch::run(search);
        QVERIFY(result.notes.isEmpty());
        QCOMPARE(result.files.size(), 1);
        SourceFile whole;
        whole.decode(bytes);
        // The expected hits come from decoding and searching the text in one go, without pieces.
        const QVector<ProjectSearch::Hit> expected = ProjectSearch::hitsIn(whole.text, TermMatcher("MALLOC", true, false));
        // Makes sure that the comparison covers many hits spread over the pieces; the text has
        // some 4,100 of them.
        QVERIFY(expected.size() > 1000);
        const QVector<ProjectSearch::Hit> &hits = result.files.first().hits;
        QCOMPARE(hits.size(), expected.size());
        for (int i = 0; i < hits.size(); ++i) {
            QCOMPARE(hits.at(i).line, expected.at(i).line);
            QCOMPARE(hits.at(i).column, expected.at(i).column);
            QCOMPARE(hits.at(i).end, expected.at(i).end);
            QCOMPARE(hits.at(i).lineText, expected.at(i).lineText);
        }
        // Checks the line number without the help of hitsIn(): the last hit is in the last line,
        // whose number is the count of line feeds plus one.
        QCOMPARE(hits.last().line, bytes.count('\n') + 1);
    }

    // An open document is searched as it stands in its editor, not as saved.
    void openTextsReplaceTheFiles()
    {
        ProjectSearch::Request search = request("limit");
        search.fileMask = "node.c";
        search.openTexts.insert(root().filePath("Source/node/node.c"), "limit limit\n");
        const ProjectSearch::Result result = ProjectSearch::run(search);
        QCOMPARE(result.files.size(), 1);
        QCOMPARE(describe(result.files.first().hits), QStringList({"1:0:5:limit limit", "1:6:11:limit limit"}));
    }

    void cancelledSearchStops()
    {
        // Set before the search starts, so the search must give no files although the folder has
        // hits for the term.
        const std::atomic<bool> cancelled(true);
        QVERIFY(ProjectSearch::run(request("limit"), &cancelled).files.isEmpty());
    }
};

// Runs the tests with a QCoreApplication, so they need no display.
QTEST_GUILESS_MAIN(ProjectSearchTest)
#include "tst_projectsearch.moc"
