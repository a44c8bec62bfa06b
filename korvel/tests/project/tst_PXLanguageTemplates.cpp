/*
 * Checks how a language template names and creates source files, and how a language form's
 * patterns choose the place of a generated call in existing code. The template tests build their
 * object from a string of XML attributes and, where files are involved, let it write below a
 * temporary folder. The insertion tests write a source text to disk, have FlowDocument parse it,
 * and hand the reported definition to a LanguageForm for matching. The shared PXSettings instance
 * is cleared before each test function and data row, so a setting cannot carry over from one to
 * the next.
 */
#include "ModelTestSupport.h"
#include "editor/FlowDocument.h"
#include "project/PXLanguageTemplate.h"
#include "project/PXMetaEntity.h"
#include "project/PXMetaInteraction.h"
#include "project/PXMetaInteractions.h"
#include "project/PXSettings.h"
#include "project/PXSystemMetamodel.h"

#include <QTemporaryDir>
#include <QTextCursor>
#include <QTextDocument>
#include <QTextDocumentFragment>
#include <QtTest>

class TestPXLanguageTemplates : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void fileNames_data();
    void fileNames();
    void createdFileIsFilledAndNeverOverwritten();
    void emptyTextCreatesOnlyTheFolder();
    void nameLeavingTheProjectFolderIsRefused();
    void insertionPoint_data();
    void insertionPoint();
    void withoutBothPatternsCallsGoAtTheCursor_data();
    void withoutBothPatternsCallsGoAtTheCursor();
    void statementLine();
};

namespace {

// Both arguments are pasted into XML source, so attribute values need their own quotes and the
// text must not hold bare markup. A failed load only prints a warning and the object is still
// returned, so a bad attribute string shows up in the caller's comparisons.
PXLanguageTemplate templateOf(const QString &attributes, const QString &text = QString())
{
    PXLanguageTemplate result;
    const bool loaded = result.loadMetamodel(elementOf("<language_template " + attributes + ">" + text + "</language_template>"));
    if (!loaded)
        qWarning("template did not load");
    return result;
}

// An unopenable file gives a null string, which never equals non-empty expected text. Text mode
// turns CRLF into a plain newline, so expectations hold on Windows too.
QString readFile(const QString &path)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text))
        return QString();
    return QString::fromLocal8Bit(file.readAll());
}

// A language form with the given patterns, owned by a task type of a fresh meta-model.
struct LanguageForm
{
    // The order of these four members matters: each later one takes a pointer to the one before
    // it, so construction runs downwards and destruction upwards.
    FakeSystem system;
    PXSystemMetamodel metamodel{&system};
    PXMetaEntity owner{&metamodel};
    PXMetaInteractions form{&owner};

    explicit LanguageForm(const QString &patterns)
    {
        owner.load(elementOf("<entity name='task'><attribute name='name'/></entity>"));
        // The template leaves its parenthesis open and the closure shuts it, which leaves room for
        // extra arguments between them. The patterns are spliced in as further attributes, and an
        // empty string declares none.
        form.loadMetamodel(elementOf("<interactions fileExtension='c' statementClosure=');' "
                                    "interactionTemplate='${Interaction}(${EntityName}' " + patterns + "/>"));
    }
};

// Both functions contain a for, but just the loop in Blink_main is indented by eight spaces.
// Searching for eight spaces and "for" therefore finds that line and not the loop of the first
// function.
const QString source =
    "void other(void)\n"
    "{\n"
    "    for (;;) {}\n"
    "}\n"
    "void Blink_main(void)\n"
    "{\n"
    "        for (;;) {\n"
    "        }\n"
    "}\n";

} // namespace

void TestPXLanguageTemplates::init()
{
    PXSettings::instance()->clear();
}

void TestPXLanguageTemplates::fileNames_data()
{
    QTest::addColumn<QString>("attributes");
    QTest::addColumn<QString>("expected");
    QTest::newRow("lower case") << "location='src' name='n' extension='c' prefix='task' lower_case_filename='true'"
                                << "src/task_blink.c";
    // The flag is compared without regard to case, and it lowers the file name but not the folder:
    // Task, Blink and C become task_blink.c while Src keeps its capital.
    QTest::newRow("lower case in capitals") << "location='Src' name='n' extension='C' prefix='Task' lower_case_filename='TRUE'"
                                            << "Src/task_blink.c";
    QTest::newRow("yes is not true") << "location='src' name='n' extension='c' prefix='Task' lower_case_filename='yes'"
                                     << "src/Task_Blink.c";
    // Without a separator attribute, as in the rows above, an underscore joins prefix and name.
    QTest::newRow("own separator") << "location='a/b' name='n' extension='adb' prefix='pkg' separator='-'"
                                   << "a/b/pkg-Blink.adb";
}

void TestPXLanguageTemplates::fileNames()
{
    QFETCH(QString, attributes);
    QFETCH(QString, expected);
    QCOMPARE(templateOf(attributes).fileName("Blink"), expected);
}

void TestPXLanguageTemplates::createdFileIsFilledAndNeverOverwritten()
{
    QTemporaryDir project;
    // In this text %1 takes the creation time, %2 the prefix and %3 the entity name, which may
    // occur repeatedly. %5 has no value and must come out unchanged.
    const PXLanguageTemplate body = templateOf("location='Source/Tasks' name='body' extension='c' prefix='task'",
                                               "/* %1 */ %2 %3 %3 %5");
    QVERIFY(body.createFile(project.path(), "Blink"));
    const QString path = project.filePath("Source/Tasks/task_Blink.c");
    const QString written = readFile(path);
    // The run of spaces before the day allows for a one-digit day that is padded to two columns.
    QVERIFY2(QRegularExpression("^/\\* \\w{3} \\w{3} +\\d+ \\d\\d:\\d\\d:\\d\\d \\d{4} \\*/ task Blink Blink %5$")
                 .match(written).hasMatch(), qPrintable(written));

    QFile existing(path);
    QVERIFY(existing.open(QIODevice::WriteOnly | QIODevice::Text));
    existing.write("user text\n");
    existing.close();
    // An existing file makes the call return false, and what the user wrote there has to stay as
    // it was.
    QVERIFY(!body.createFile(project.path(), "Blink"));
    QCOMPARE(readFile(path), QString("user text\n"));
}

// A template without text still counts as a success: the folder is made, missing parents included,
// but no file appears in it.
void TestPXLanguageTemplates::emptyTextCreatesOnlyTheFolder()
{
    QTemporaryDir project;
    const PXLanguageTemplate empty = templateOf("location='Include/Tasks' name='head' extension='h' prefix='task'");
    QVERIFY(empty.createFile(project.path(), "Blink"));
    QVERIFY(QFileInfo(project.filePath("Include/Tasks")).isDir());
    QVERIFY(!QFile::exists(project.filePath("Include/Tasks/task_Blink.h")));
}

void TestPXLanguageTemplates::nameLeavingTheProjectFolderIsRefused()
{
    QTemporaryDir root;
    // The project is a subfolder of the temporary root, so that something written beside it lands
    // where the last check can see it.
    QVERIFY(QDir(root.path()).mkdir("project"));
    const QString project = root.filePath("project");
    // With a slash as separator, the name used below composes to Source/x/../../evil.c, which
    // climbs back out of Source.
    const PXLanguageTemplate body = templateOf("location='Source' name='body' extension='c' prefix='x' separator='/'", "text");
    QVERIFY(!body.createFile(project, "../../evil"));
    const PXLanguageTemplate outside = templateOf("location='../elsewhere' name='body' extension='c' prefix='x'", "text");
    QVERIFY(!outside.createFile(project, "Blink"));
    // A refusal must come before folders are made, otherwise "elsewhere" would be listed here next
    // to "project".
    QCOMPARE(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"project"});
}

void TestPXLanguageTemplates::insertionPoint_data()
{
    QTest::addColumn<QString>("patterns");
    QTest::addColumn<QString>("text");
    // The text with the call's line put where it goes, "@" for the call; null
    // when the text has no place for it.
    QTest::addColumn<QString>("expected");
    const QString loop = "entryPointStart='${EntryPointName}' insertBefore='for'";
    // Splitting the source at the start of the loop's line lets the expected text be put together
    // without counting offsets.
    const QString before = source.left(source.indexOf("        for"));
    const QString after = source.mid(source.indexOf("        for"));
    QTest::newRow("before the loop of the entry point, indented as the loop")
        << loop << source << before + "        @\n" + after;
    const QString tabbed = "void Blink_main(void)\n{\n\tint i = 0;\n\tfor (;;) {\n\t}\n}\n";
    QTest::newRow("tabs kept") << loop << tabbed
                               << "void Blink_main(void)\n{\n\tint i = 0;\n\t@\n\tfor (;;) {\n\t}\n}\n";
    // The entry point's name is filled into insertBefore as well, giving Blink_main_again. The
    // label comes first in the body, so the call goes above it and not above the goto.
    QTest::newRow("the entry point's name in the pattern")
        << "entryPointStart='${EntryPointName}' insertBefore='${EntryPointName}_again'"
        << "void Blink_main(void)\n{\n    Blink_main_again:\n    goto Blink_main_again;\n}\n"
        << "void Blink_main(void)\n{\n    @\n    Blink_main_again:\n    goto Blink_main_again;\n}\n";
    QTest::newRow("the pattern only in another function") << "entryPointStart='${EntryPointName}' insertBefore='other'"
                                                          << source << QString();
    QTest::newRow("the pattern only in a comment and a string")
        << loop << "void Blink_main(void)\n{\n    /* for */\n    puts(\"for\");\n    while (1) ;\n}\n" << QString();
    // The call is written as a line of its own, so a loop that follows another statement on the
    // same line offers no place.
    QTest::newRow("a statement that shares its line") << loop << "void Blink_main(void)\n{\n    a(); for (;;) ;\n}\n"
                                                      << QString();
}

// The language's patterns find the place in the entry point's definition
// that a parse reported: only in its body's code.
void TestPXLanguageTemplates::insertionPoint()
{
    QFETCH(QString, patterns);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    QTemporaryDir folder;
    const QString path = folder.filePath("blink.c");
    QFile file(path);
    // Written without text mode, the file holds the same characters as the string, so a position
    // found in the document also fits the string.
    QVERIFY(file.open(QIODevice::WriteOnly) && file.write(text.toUtf8()) == text.toUtf8().size());
    file.close();
    FlowDocument document(nullptr, path, QString());
    ParseNode *definition = nullptr;
    // The connection has to exist before the analysis is settled, because this handler is what
    // sets the definition that is checked straight afterwards.
    connect(&document, &FlowDocument::functionAdded, this, [&](const FunctionDefinitionInfo &function) {
        if (function.name == "Blink_main")
            definition = function.node;
    });
    document.settleAnalysis();
    QVERIFY(definition);
    LanguageForm language(patterns);
    QVERIFY(!language.form.usesCursorPosition());
    const std::optional<PXStatementPlace> place = language.form.prepareInsertionPoint(&document, definition, "Blink_main");
    // A null expected text means that no place may be found, which an empty but non-null string
    // would not express.
    QCOMPARE(bool(place), !expected.isNull());
    if (!place)
        return;
    // The position is the start of the matched line. In the first row, eight spaces of indentation
    // and "@" inserted there push the loop down by one line.
    QCOMPARE(QString(text).insert(place->position, place->indentation + "@\n"), expected);
}

// Leaving out either pattern is enough to fall back to the cursor; one alone has no effect on the
// choice.
void TestPXLanguageTemplates::withoutBothPatternsCallsGoAtTheCursor_data()
{
    QTest::addColumn<QString>("patterns");
    QTest::newRow("no insertBefore") << "entryPointStart='${EntryPointName}'";
    QTest::newRow("no entryPointStart") << "insertBefore='for'";
    QTest::newRow("neither") << "";
}

void TestPXLanguageTemplates::withoutBothPatternsCallsGoAtTheCursor()
{
    QFETCH(QString, patterns);
    QVERIFY(LanguageForm(patterns).form.usesCursorPosition());
}

void TestPXLanguageTemplates::statementLine()
{
    LanguageForm language("");
    QScopedPointer<PXMetaInteraction> record(PXMetaInteraction::fromElement(
        elementOf("<interaction name='L1_Put' subject='task' object='hub'/>")));
    // The record was made straight from its element, so its form is set by hand. The form supplies
    // the template and the closure for the text.
    record->owner = &language.form;
    record->prefix = "(void)";
    // Placeholders in the arguments stay as written.
    record->arguments = ", ${EntityName}";
    QTextDocument document(source);
    QTextCursor cursor(&document);
    cursor.setPosition(source.indexOf("        for"));
    const QTextCursor call = record->insertStatementLine(cursor, "\t ", "Queue");
    // The parts in order are the indentation "\t ", the prefix "(void)", the filled template
    // "L1_Put(Queue", the arguments, the closure ");" and a newline.
    const QString line = "\t (void)L1_Put(Queue, ${EntityName});\n";
    QCOMPARE(document.toPlainText(), QString(source).insert(source.indexOf("        for"), line));
    // The cursor returned selects the line written, and one undo takes it out.
    QCOMPARE(call.selection().toPlainText(), line);
    document.undo();
    QCOMPARE(document.toPlainText(), source);
    // Declared without a language form: name(entity);
    record->owner = nullptr;
    // The prefix and arguments set above do not show up in this plain form.
    QCOMPARE(record->statement("Queue"), QString("L1_Put(Queue);"));
}

// The class with Q_OBJECT is defined in a .cpp file, so its moc output has to be included after
// it.
QTEST_MAIN(TestPXLanguageTemplates)
#include "tst_PXLanguageTemplates.moc"
