#include "editor/FlowDocument.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTextCursor>
#include <QTimer>
#include <QtTest>

namespace {

QStringList addedNames(const QSignalSpy &spy)
{
    QStringList names;
    for (const QList<QVariant> &arguments : spy)
        names << arguments.at(0).value<FunctionDefinitionInfo>().name;
    return names;
}

QStringList removedNames(const QSignalSpy &spy)
{
    QStringList names;
    for (const QList<QVariant> &arguments : spy)
        names << arguments.at(0).toString();
    return names;
}

} // namespace

class TestFlowDocument : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void readsTheFile_data();
    void readsTheFile();
    void firstLayoutScansAndTheTimerParses();
    void editsReportRemovalsAtOnceAndAdditionsAtTheParse();
    void formatChangesScanNothing();
    void aChangeDuringAScanIsCaughtUp();
    void languageFollowsTheEnding_data();
    void languageFollowsTheEnding();
    void destructionReportsTheRemainingDefinitions();
    void lastTerminalPositionOfADefinition();

private:
    QString write(const QString &name, const QByteArray &content);
    QTemporaryDir m_dir;
};

void TestFlowDocument::init()
{
    qRegisterMetaType<FunctionDefinitionInfo>();
}

QString TestFlowDocument::write(const QString &name, const QByteArray &content)
{
    QFile file(m_dir.filePath(name));
    file.open(QIODevice::WriteOnly);
    file.write(content);
    return file.fileName();
}

void TestFlowDocument::readsTheFile_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("text");
    QTest::newRow("CR LF as LF") << QByteArray("int a;\r\nint b;\r\n") << QString("int a;\nint b;\n");
    QTest::newRow("up to the first NUL") << QByteArray("int a;\n\0int b;\n", 15) << QString("int a;\n");
    QTest::newRow("UTF-8") << QByteArray("/* gr\xc3\xbc\xc3\x9f */") << QString::fromUtf8("/* gr\xc3\xbc\xc3\x9f */");
}

void TestFlowDocument::readsTheFile()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, text);
    FlowDocument document(nullptr, write("read.c", content), "Body");
    QCOMPARE(document.toPlainText(), text);
    QCOMPARE(document.bodyName(), QString("Body"));
    QCOMPARE(document.path(), m_dir.filePath("read.c"));
}

void TestFlowDocument::firstLayoutScansAndTheTimerParses()
{
    FlowDocument missing(nullptr, m_dir.filePath("missing.c"), QString());
    QCOMPARE(missing.toPlainText(), QString());

    FlowDocument document(nullptr, write("first.c", "void first(void) { L1_send(Commands); }\nint second;\n"), "Body");
    QSignalSpy added(&document, &FlowDocument::functionAdded);
    QTest::qWait(150);
    QCOMPARE(added.count(), 0);
    document.documentLayout();
    QCOMPARE(added.count(), 0);
    QVERIFY(added.wait(1000));
    QCOMPARE(addedNames(added), QStringList{"first"});
    const FunctionDefinitionInfo info = added.first().first().value<FunctionDefinitionInfo>();
    QCOMPARE(info.calls, (QList<QPair<QString, QString>>{{"L1_send", "Commands"}}));
}

void TestFlowDocument::editsReportRemovalsAtOnceAndAdditionsAtTheParse()
{
    const QString second = "int second(void) { return 0; }\n";
    FlowDocument document(nullptr, write("edit.c", "void first(void) { }\n" + second.toUtf8()), QString());
    QSignalSpy added(&document, &FlowDocument::functionAdded);
    QSignalSpy removed(&document, &FlowDocument::functionRemoved);
    document.documentLayout();
    document.parse();
    QCOMPARE(addedNames(added), (QStringList{"first", "second"}));

    // What the reports leave standing is what the text defines; a definition
    // next to an edit may be reported gone and found again.
    const auto standing = [&] {
        QStringList names = addedNames(added);
        for (const QString &name : removedNames(removed))
            names.removeOne(name);
        names.sort();
        return names;
    };
    // Removing the second definition reports it gone before any parse.
    QTextCursor cursor(&document);
    cursor.setPosition(document.toPlainText().indexOf(second));
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    cursor.removeSelectedText();
    QVERIFY(removedNames(removed).contains("second"));
    // A definition typed anew is reported by the parse that follows.
    cursor.insertText("int third(void) { return 3; }\n");
    QVERIFY(added.wait(1000));
    QCOMPARE(standing(), (QStringList{"first", "third"}));

    // Replacing the whole text reports every definition gone at once.
    document.setPlainText("void only(void) { }\n");
    QCOMPARE(standing(), QStringList());
    document.parse();
    QCOMPARE(standing(), QStringList{"only"});
}

void TestFlowDocument::formatChangesScanNothing()
{
    FlowDocument document(nullptr, write("format.c", "void first(void) { }\n"), QString());
    QSignalSpy added(&document, &FlowDocument::functionAdded);
    QSignalSpy removed(&document, &FlowDocument::functionRemoved);
    document.documentLayout();
    document.parse();
    QCOMPARE(added.count(), 1);
    QTextCursor cursor(&document);
    cursor.movePosition(QTextCursor::End, QTextCursor::KeepAnchor);
    QTextCharFormat bold;
    bold.setFontWeight(QFont::Bold);
    cursor.mergeCharFormat(bold);
    QCOMPARE(removed.count(), 0);
    document.parse();
    QCOMPARE(added.count(), 1);
}

void TestFlowDocument::aChangeDuringAScanIsCaughtUp()
{
    FlowDocument document(nullptr, write("late.c", "void early(void) { }\n"), QString());
    QSignalSpy added(&document, &FlowDocument::functionAdded);
    QTimer::singleShot(0, &document, [&] { QTextCursor(&document).insertText("void late(void) { }\n"); });
    document.setProcessEventsOnScan(true);
    document.documentLayout();
    document.setProcessEventsOnScan(false);
    // The scan let the timer run and then scanned its change as well.
    QCOMPARE(document.toPlainText(), QString("void late(void) { }\nvoid early(void) { }\n"));
    document.parse();
    QStringList names = addedNames(added);
    names.sort();
    QCOMPARE(names, (QStringList{"early", "late"}));
}

void TestFlowDocument::languageFollowsTheEnding_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("function");
    const QByteArray ada = "procedure EP (A : in Integer) is X : Integer; begin null; end EP;\n";
    const QByteArray c = "void f(void) { }\n";
    QTest::newRow(".adb") << "body.adb" << ada << "EP";
    QTest::newRow(".ads is Ada too") << "package.ads" << ada << "EP";
    QTest::newRow(".ADB in capitals is C") << "upper.ADB" << c << "f";
    QTest::newRow("no ending is C") << "noending" << c << "f";
}

void TestFlowDocument::languageFollowsTheEnding()
{
    QFETCH(QString, name);
    QFETCH(QByteArray, content);
    QFETCH(QString, function);
    FlowDocument document(nullptr, write(name, content), QString());
    QSignalSpy added(&document, &FlowDocument::functionAdded);
    document.documentLayout();
    document.parse();
    QCOMPARE(addedNames(added), QStringList{function});
}

void TestFlowDocument::destructionReportsTheRemainingDefinitions()
{
    auto document = std::make_unique<FlowDocument>(nullptr, write("gone.c", "void a(void) { }\nvoid b(void) { }\n"),
                                                   "Body");
    document->documentLayout();
    document->parse();
    QStringList reports;
    connect(document.get(), &FlowDocument::functionRemoved, this, [&](const QString &name) {
        // The sender can still be asked which body it belongs to.
        reports << qobject_cast<FlowDocument *>(sender())->bodyName() + ":" + name;
    });
    document.reset();
    reports.sort();
    QCOMPARE(reports, (QStringList{"Body:a", "Body:b"}));
}

void TestFlowDocument::lastTerminalPositionOfADefinition()
{
    FlowDocument document(nullptr, write("a.c", "int x;\nvoid f(void) { x = 1; }\n"), QString());
    QSignalSpy added(&document, &FlowDocument::functionAdded);
    document.documentLayout();
    document.parse();
    QCOMPARE(added.count(), 1);
    const ParseNode *definition = added.at(0).at(0).value<FunctionDefinitionInfo>().node;
    QCOMPARE(document.lastTerminalPosition(definition), document.toPlainText().lastIndexOf('}'));
    // Text inserted before the definition moves it.
    QTextCursor(&document).insertText("int y;\n");
    QCOMPARE(document.lastTerminalPosition(definition), document.toPlainText().lastIndexOf('}'));
    QCOMPARE(document.lastTerminalPosition(nullptr), -1);
}

QTEST_MAIN(TestFlowDocument)
#include "tst_flowdocument.moc"
