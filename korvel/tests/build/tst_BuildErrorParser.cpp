// The error list's reading of build output lines.
#include "build/BuildErrorParser.h"

#include <QtTest>

class TestBuildErrorParser : public QObject
{
    Q_OBJECT

private slots:
    void rows_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<bool>("found");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("description");
        struct Row
        {
            const char *name;
            const char *line;
            bool found;
            const char *file, *number, *description;
        };
        const Row rows[] = {
            {"file, line and column", "main.c:12:5: error: x", true, "main.c", "12", "error: x"},
            {"file and line", "main.c:7: warning: x", true, "main.c", "7", "warning: x"},
            {"make's recipe line", "Makefile:20: recipe for target all failed", true, "Makefile", "20",
             "recipe for target all failed"},
            {"drive prefix", "D:\\proj\\Source\\main.c:12:5: error: x undeclared", true, "D:\\proj\\Source\\main.c",
             "12", "error: x undeclared"},
            {"drive later in the line", "In file included from D:\\x.h:3:0,", true, "\\x.h", "3", "0,"},
            {"one-letter file taken for a drive", "a:3: error", false, "", "", ""},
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
            {"blank in the path", "C:\\my proj\\main.c:4:1: error: y", true, "C:proj\\main.c", "4", "error: y"},
            {"surrounding white space and carriage return", "  main.c:3: note: z \r", true, "main.c", "3",
             "note: z"},
            {"absolute path", "/home/u/p/Source/a.c:9:2: error: w", true, "/home/u/p/Source/a.c", "9", "error: w"},
            {"no text after the line", "main.c:12:", false, "", "", ""},
            {"plain text", "gcc -c main.c -o main.o", false, "", "", ""},
        };
        for (const Row &row : rows)
            QTest::newRow(row.name) << row.line << row.found << row.file << row.number << row.description;
    }

    void rows()
    {
        QFETCH(QString, line);
        QFETCH(bool, found);
        const std::optional<BuildError> error = BuildErrorParser::parse(line);
        QCOMPARE(error.has_value(), found);
        if (!found)
            return;
        QTEST(error->file, "file");
        QTEST(error->line, "number");
        QTEST(error->description, "description");
    }
};

QTEST_GUILESS_MAIN(TestBuildErrorParser)
#include "tst_BuildErrorParser.moc"
