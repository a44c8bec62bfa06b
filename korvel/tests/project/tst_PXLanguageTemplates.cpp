#include "ModelTestSupport.h"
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
    void insertCall_data();
    void insertCall();
    void failedInsertionLeavesTheTextUnchanged_data();
    void failedInsertionLeavesTheTextUnchanged();
};

namespace {

PXLanguageTemplate templateOf(const QString &attributes, const QString &text = QString())
{
    PXLanguageTemplate result;
    const bool loaded = result.loadMetamodel(elementOf("<language_template " + attributes + ">" + text + "</language_template>"));
    if (!loaded)
        qWarning("template did not load");
    return result;
}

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
    FakeSystem system;
    PXSystemMetamodel metamodel{&system};
    PXMetaEntity owner{&metamodel};
    PXMetaInteractions form{&owner};

    explicit LanguageForm(const QString &patterns)
    {
        owner.load(elementOf("<entity name='task'><attribute name='name'/></entity>"));
        form.loadMetamodel(elementOf("<interactions fileExtension='c' statementClosure=');' "
                                    "interactionTemplate='${Interaction}(${EntityName}' " + patterns + "/>"));
    }
};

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
    QTest::newRow("lower case in capitals") << "location='Src' name='n' extension='C' prefix='Task' lower_case_filename='TRUE'"
                                            << "Src/task_blink.c";
    QTest::newRow("yes is not true") << "location='src' name='n' extension='c' prefix='Task' lower_case_filename='yes'"
                                     << "src/Task_Blink.c";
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
    const PXLanguageTemplate body = templateOf("location='Source/Tasks' name='body' extension='c' prefix='task'",
                                               "/* %1 */ %2 %3 %3 %5");
    QVERIFY(body.createFile(project.path(), "Blink"));
    const QString path = project.filePath("Source/Tasks/task_Blink.c");
    const QString written = readFile(path);
    QVERIFY2(QRegularExpression("^/\\* \\w{3} \\w{3} +\\d+ \\d\\d:\\d\\d:\\d\\d \\d{4} \\*/ task Blink Blink %5$")
                 .match(written).hasMatch(), qPrintable(written));

    QFile existing(path);
    QVERIFY(existing.open(QIODevice::WriteOnly | QIODevice::Text));
    existing.write("user text\n");
    existing.close();
    QVERIFY(!body.createFile(project.path(), "Blink"));
    QCOMPARE(readFile(path), QString("user text\n"));
}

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
    QVERIFY(QDir(root.path()).mkdir("project"));
    const QString project = root.filePath("project");
    const PXLanguageTemplate body = templateOf("location='Source' name='body' extension='c' prefix='x' separator='/'", "text");
    QVERIFY(!body.createFile(project, "../../evil"));
    const PXLanguageTemplate outside = templateOf("location='../elsewhere' name='body' extension='c' prefix='x'", "text");
    QVERIFY(!outside.createFile(project, "Blink"));
    QCOMPARE(QDir(root.path()).entryList(QDir::AllEntries | QDir::NoDotAndDotDot), QStringList{"project"});
}

void TestPXLanguageTemplates::insertCall_data()
{
    QTest::addColumn<QString>("patterns");
    QTest::addColumn<QString>("interaction");
    QTest::addColumn<int>("tabSpacer");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("expected");
    const QString before = source.left(source.indexOf("        for"));
    const QString after = source.mid(source.indexOf("        for"));
    QTest::newRow("before the loop of the entry point, indented as the loop")
        << "entryPointStart='${EntryPointName}' insertBefore='for'"
        << "<interaction name='L1_Put' subject='task' object='hub' arguments=', ${EntityName}' prefix='(void)'/>" << 4
        << source << before + "        (void)L1_Put(Queue, ${EntityName});\n" + after;
    QTest::newRow("the tab width does not change the loop's indentation")
        << "entryPointStart='${EntryPointName}' insertBefore='for'"
        << "<interaction name='L1_Put' subject='task'/>" << 8 << source
        << before + QString(8, ' ') + "L1_Put(Queue);\n" + after;
    const QString tabbed = "void Blink_main(void)\n{\n\tint i = 0;\n\tfor (;;) {\n\t}\n}\n";
    QTest::newRow("tabs kept")
        << "entryPointStart='${EntryPointName}' insertBefore='for'"
        << "<interaction name='L1_Put' subject='task'/>" << 4 << tabbed
        << "void Blink_main(void)\n{\n\tint i = 0;\n\tL1_Put(Queue);\n\tfor (;;) {\n\t}\n}\n";
    QTest::newRow("without insertBefore at the cursor")
        << "entryPointStart='${EntryPointName}'"
        << "<interaction name='L1_Put' subject='task'/>" << 4 << source << "    L1_Put(Queue);\n" + source;
}

void TestPXLanguageTemplates::insertCall()
{
    QFETCH(QString, patterns);
    QFETCH(QString, interaction);
    QFETCH(int, tabSpacer);
    QFETCH(QString, text);
    QFETCH(QString, expected);
    PXSettings::instance()->setTabSpacer(tabSpacer);
    LanguageForm language(patterns);
    QScopedPointer<PXMetaInteraction> record(PXMetaInteraction::fromElement(elementOf(interaction)));
    record->owner = &language.form;
    record->prefix = elementOf(interaction).attribute("prefix");
    record->arguments = elementOf(interaction).attribute("arguments");
    QTextDocument document(text);
    QTextCursor cursor(&document);
    const QTextCursor call = record->insertCall(cursor, "Queue", "Blink_main");
    QCOMPARE(document.toPlainText(), expected);
    // The cursor returned selects the line written, and one undo takes it out.
    QVERIFY(call.selection().toPlainText().endsWith(");\n"));
    QCOMPARE(document.toPlainText().remove(call.selectionStart(), call.selectionEnd() - call.selectionStart()), text);
    document.undo();
    QCOMPARE(document.toPlainText(), text);
}

void TestPXLanguageTemplates::failedInsertionLeavesTheTextUnchanged_data()
{
    QTest::addColumn<QString>("patterns");
    QTest::addColumn<QString>("entryPoint");
    QTest::newRow("entry point missing") << "entryPointStart='${EntryPointName}' insertBefore='for'" << "Absent_main";
    QTest::newRow("entry point only inside a longer word") << "entryPointStart='${EntryPointName}' insertBefore='for'" << "Blin";
    QTest::newRow("entry point in other case") << "entryPointStart='${EntryPointName}' insertBefore='for'" << "blink_main";
    QTest::newRow("second pattern only before the entry point") << "entryPointStart='${EntryPointName}' insertBefore='other'" << "Blink_main";
}

void TestPXLanguageTemplates::failedInsertionLeavesTheTextUnchanged()
{
    QFETCH(QString, patterns);
    QFETCH(QString, entryPoint);
    LanguageForm language(patterns);
    PXMetaInteraction record;
    record.name = "L1_Put";
    record.owner = &language.form;
    QTextDocument document(source);
    QVERIFY(record.insertCall(QTextCursor(&document), "Queue", entryPoint).isNull());
    QCOMPARE(document.toPlainText(), source);
}

QTEST_MAIN(TestPXLanguageTemplates)
#include "tst_PXLanguageTemplates.moc"
