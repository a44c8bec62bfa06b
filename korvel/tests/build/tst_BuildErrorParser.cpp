// The error list's reading of build output lines. The lines are gcc's, make's,
// xsltproc's and the generator's own as they print them.
#include "build/BuildErrorParser.h"

#include <QtTest>

// Checks the parser in three ways: single lines through a table, a whole log through one parser
// that has to remember make's folders, and the joining of a file name with its folder. Qt Test
// pairs a slot with the one of the same name ending in _data and runs it once for each row that
// one adds, so renaming one of a pair means renaming both.
class TestBuildErrorParser : public QObject
{
    Q_OBJECT

private slots:
    // Columns are fetched by name in rows(), so the names and types here must match the ones used
    // there. For a line that yields no error the last three columns stay empty and are not read.
    void rows_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("description");
        // The fields stand in the order of the columns, which is also the order in which the loop
        // below streams them into a row.
        struct Row
        {
            const char *name;
            const char *line;
            bool found;
            const char *file, *number, *description;
        };
        // Most accepted lines have the form file:line: text or file:line:column: text, and the
        // column is dropped: "main.c:12:5: error: x" gives main.c, 12 and "error: x". A number
        // that no colon follows stays in the text, as in "7 error: element 'nod' is not allowed".
        // The colon of a drive prefix does not end the file name, yet "c:1:2:" is a file called c.
        // Likewise "make:12: error: v" is an error in a file called make, while make's own "***"
        // lines are refused although they contain Makefile:3.
        const Row rows[] = {
            {"file, line and column", "main.c:12:5: error: x", true, "main.c", "12", "error: x"},
            {"file and line", "main.c:7: warning: x", true, "main.c", "7", "warning: x"},
            {"make's recipe line", "Makefile:20: recipe for target all failed", true, "Makefile", "20",
             "recipe for target all failed"},
            {"drive prefix", "D:\\proj\\Source\\main.c:12:5: error: x undeclared", true, "D:\\proj\\Source\\main.c",
             "12", "error: x undeclared"},
            {"included from a drive path", "In file included from D:\\x.h:3:0,", true, "D:\\x.h", "3", "0,"},
            {"gcc's including file", "In file included from /tmp/my project/sub/a.c:1:", false, "", "", ""},
            {"gcc's further including file", "                 from b.h:3,", false, "", "", ""},
            {"one-letter file", "c:1:2: error: expected '=' at end of input", true, "c", "1",
             "error: expected '=' at end of input"},
            {"one-letter file without column", "a:3: error", true, "a", "3", "error"},
            {"blank in a Linux path",
             "/home/u/my project/a.c:3:1: error: 'y' undeclared (first use in this function)", true,
             "/home/u/my project/a.c", "3", "error: 'y' undeclared (first use in this function)"},
            {"blank in a drive path", "C:\\my proj\\main.c:4:1: error: y", true, "C:\\my proj\\main.c", "4",
             "error: y"},
            {"file of white space only", "\t \v:3:1: error: w", false, "", "", ""},
            {"file of a no-break space", "\xc2\xa0:3: error: w", false, "", "", ""},
            {"gcc warning with option", "/tmp/p/a.c:3:25: warning: initialization of 'char *' from 'int' makes "
             "pointer from integer without a cast [-Wint-conversion]", true, "/tmp/p/a.c", "3",
             "warning: initialization of 'char *' from 'int' makes pointer from integer without a cast "
             "[-Wint-conversion]"},
            {"gcc fatal error", "m.c:1:10: fatal error: missing.h: No such file or directory", true, "m.c", "1",
             "fatal error: missing.h: No such file or directory"},
            {"gcc's function line", "/tmp/my project/sub/a.c: In function 'f':", false, "", "", ""},
            {"gcc's quoted source", "    2 | int f(void) { printf(\"a.c:3: x\"); }", false, "", "", ""},
            {"gcc's caret line", "      |                      ^", false, "", "", ""},
            {"gcc's fix-it line", "      |                           ;", false, "", "", ""},
            {"linker", "l.c:(.text+0xa): undefined reference to `undefined_fn'", false, "", "", ""},
            {"collect2", "collect2: error: ld returned 1 exit status", false, "", "", ""},
            {"xsltproc parser error", "tmpGateway.xml:3: parser error : Opening and ending tag mismatch: b line 2 "
             "and a", true, "tmpGateway.xml", "3", "parser error : Opening and ending tag mismatch: b line 2 and a"},
            {"generator, with column and no colon after it",
             "Configuration/demo.system:14:7 error: element 'nod' is not allowed", true, "Configuration/demo.system",
             "14", "7 error: element 'nod' is not allowed"},
            {"generator, model error", "demo.tnx:0: error: node Gateway has no platform", true, "demo.tnx", "0",
             "error: node Gateway has no platform"},
            {"generator check", "ERROR: link toMonitor has no end", false, "", "", ""},
            {"make error", "make: *** [all] Error 2", false, "", "", ""},
            {"make entering", "make[1]: Entering directory '/p/Output'", false, "", "", ""},
            {"make's failed recipe", "make: *** [Makefile:3: all] Error 1", false, "", "", ""},
            {"a sub-make's failed recipe", "make[2]: *** [Makefile:12: main.o] Error 1", false, "", "", ""},
            {"make named by its path", "/usr/bin/make: *** [Makefile:3: all] Error 2", false, "", "", ""},
            {"a file named like make", "make.c:3:1: error: z", true, "make.c", "3", "error: z"},
            {"a file named make", "make:12: error: v", true, "make", "12", "error: v"},
            {"undeclared note", "main.c:12: error: (Each undeclared identifier is reported only once", false, "",
             "", ""},
            {"undeclared note, second line", "main.c:12: error: for each function it appears in.)", false, "", "",
             ""},
            {"undeclared note of gcc 12", "/tmp/p/b.h:1:22: note: each undeclared identifier is reported only once "
             "for each function it appears in", false, "", "", ""},
            {"other notes", "/tmp/p/b.h:1:22: note: declared here", true, "/tmp/p/b.h", "1", "note: declared here"},
            {"surrounding white space and carriage return", "  main.c:3: note: z \r", true, "main.c", "3",
             "note: z"},
            {"absolute path", "/home/u/p/Source/a.c:9:2: error: w", true, "/home/u/p/Source/a.c", "9", "error: w"},
            {"no text after the line", "main.c:12:", false, "", "", ""},
            {"no text after the column", "main.c:12:5:", false, "", "", ""},
            {"plain text", "gcc -c main.c -o main.o", false, "", "", ""},
        };
        // The line is decoded as UTF-8, which turns the two bytes \xc2\xa0 into a single no-break
        // space, the character that row is about.
        for (const Row &row : rows)
            QTest::newRow(row.name) << QString::fromUtf8(row.line) << row.found << row.file << row.number
                                    << row.description;
    }

    void rows()
    {
        QFETCH(QString, line);
        QFETCH(bool, found);
        BuildErrorParser parser;
        // A new parser for every row keeps a folder or other state from leaking from one line into
        // the next.
        const std::optional<BuildError> error = parser.parse(line);
        // QCOMPARE leaves the function when it fails, so a row that expects an error but gets none
        // does not reach the dereferences below.
        QCOMPARE(error.has_value(), found);
        if (!found)
            return;
        // QTEST compares with the current row's column of the given name. The line number is
        // compared as text, and "0" counts as a number like the others, as the generator's model
        // error shows.
        QTEST(error->file, "file");
        QTEST(error->line, "number");
        QTEST(error->description, "description");
        // No directory line has been parsed here, so the folder must be empty, even where the file
        // is given with a path of its own.
        QCOMPARE(error->folder, QString());
    }

    // A relative file lies in the folder of the make that printed it, as make's
    // directory lines tell, nested sub-makes included.
    void followsMakesFolders()
    {
        // The folders nest: entering Output and then Gateway makes Gateway current for a.c,
        // leaving Gateway brings Output back for tmpBoard.xml, and leaving Output leaves none for
        // the Makefile line. One Entering line opens its quote with a backtick and the other with
        // an apostrophe, so both spellings are covered.
        const char *log[] = {
            "make -C Output all",
            "make[1]: Entering directory '/p/my project/Output'",
            "make -C Gateway build",
            "make[2]: Entering directory `/p/my project/Output/Gateway'",
            "../../Source/a.c:2:27: error: expected ';' before '}' token",
            "make[2]: Leaving directory '/p/my project/Output/Gateway'",
            "tmpBoard.xml:3: parser error : Premature end of data",
            "make[1]: Leaving directory '/p/my project/Output'",
            "Makefile:4: recipe for target 'all' failed",
        };
        QStringList folders;
        // One parser reads the entire log, because the current folder is carried from call to
        // call; the order of the lines therefore matters.
        BuildErrorParser parser;
        for (const char *line : log) {
            if (const std::optional<BuildError> error = parser.parse(QString::fromUtf8(line)))
                folders << error->folder;
        }
        // Comparing the whole list also proves that the make commands and directory lines yield no
        // error, as each would have added a fourth entry.
        QCOMPARE(folders, QStringList({"/p/my project/Output/Gateway", "/p/my project/Output", ""}));
        // This folder is entered and not left, as in a build that was cut short; restart() has to
        // forget it, or the next build's first error would be placed in /p/Output.
        parser.parse("make[1]: Entering directory '/p/Output'");
        parser.restart();
        QCOMPARE(parser.parse("a.c:1: error: x")->folder, QString());
    }

    // Covers the three cases of the lookup: an absolute file ignores the folder, a relative one is
    // resolved against make's folder, and with an empty folder the project's own is used.
    void filePaths_data()
    {
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("folder");
        QTest::addColumn<QString>("path");
        QTest::newRow("absolute") << "/home/u/my project/a.c" << "/p/Output" << "/home/u/my project/a.c";
        // The two ".." steps remove Gateway and Output from /p/Output/Gateway, which leaves /p,
        // and the expected path has them already resolved.
        QTest::newRow("in make's folder") << "../../Source/a.c" << "/p/Output/Gateway" << "/p/Source/a.c";
        QTest::newRow("in the project folder") << "Source/a.c" << "" << "/project/Source/a.c";
    }

    void filePaths()
    {
        QFETCH(QString, file);
        QFETCH(QString, folder);
        // The third argument is the project folder, which shows in the result only for the row
        // whose folder is empty.
        QTEST(BuildErrorParser::filePath(file, folder, "/project"), "path");
    }
};

// The guiless main creates no GUI application, so the test runs without a display. The moc file
// has to be included after the class because a Q_OBJECT class defined in a source file has no
// header from which its meta-object code could be built.
QTEST_GUILESS_MAIN(TestBuildErrorParser)
#include "tst_BuildErrorParser.moc"
