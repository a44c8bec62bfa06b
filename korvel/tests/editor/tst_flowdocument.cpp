#include "FlowDocument.h"

#include <QSignalSpy>
#include <QtTest>

namespace {

QStringList addedNames(const QSignalSpy &spy)
{
    QStringList names;
    for (const QList<QVariant> &arguments : spy)
        names << arguments.at(0).value<PXFunctionDefinition>().name;
    return names;
}

} // namespace

class TestFlowDocument : public QObject
{
    Q_OBJECT
private slots:
    void init() { qRegisterMetaType<PXFunctionDefinition>(); }
    void reportsDefinitionsAsTheyComeAndGo();
    void lastTerminalPositionOfADefinition();
    void editOutsideTheTextIsRefused_data();
    void editOutsideTheTextIsRefused();
};

void TestFlowDocument::reportsDefinitionsAsTheyComeAndGo()
{
    FlowDocument document(nullptr, "Source/Gateway/gateway.c", "GatewayBody");
    QSignalSpy added(&document, &PXSourceDocument::functionAdded);
    QSignalSpy removed(&document, &PXSourceDocument::functionRemoved);
    const QString second = "int second(void) { return 0; }\n";
    QVERIFY(document.edit(0, 0, "void first(void) { L1_send(Commands); }\n" + second));
    QCOMPARE(addedNames(added), (QStringList{"first", "second"}));
    QCOMPARE(document.bodyName(), QString("GatewayBody"));

    // What the reports leave standing is what the text defines; a definition
    // next to an edit may be reported gone and found again.
    const auto standing = [&] {
        QStringList names = addedNames(added);
        for (const QList<QVariant> &arguments : removed)
            names.removeOne(arguments.at(0).toString());
        names.sort();
        return names;
    };
    const int start = document.text().indexOf(second);
    QVERIFY(document.edit(start, second.size(), QString()));
    QCOMPARE(standing(), QStringList{"first"});

    QVERIFY(!document.edit(document.text().size(), 0, "int broken("));
    QCOMPARE(standing(), QStringList{"first"});
}

void TestFlowDocument::lastTerminalPositionOfADefinition()
{
    FlowDocument document(nullptr, "a.c", QString());
    QSignalSpy added(&document, &PXSourceDocument::functionAdded);
    document.setText("int x;\nvoid f(void) { x = 1; }\n");
    QCOMPARE(added.count(), 1);
    const ParseNode *definition = added.at(0).at(0).value<PXFunctionDefinition>().node;
    QCOMPARE(document.lastTerminalPosition(definition), document.text().lastIndexOf('}'));
    QCOMPARE(document.lastTerminalPosition(nullptr), -1);
}

void TestFlowDocument::editOutsideTheTextIsRefused_data()
{
    QTest::addColumn<int>("position");
    QTest::addColumn<int>("removed");
    QTest::newRow("before the start") << -1 << 0;
    QTest::newRow("after the end") << 7 << 0;
    QTest::newRow("removing past the end") << 3 << 4;
    QTest::newRow("negative removal") << 0 << -1;
}

void TestFlowDocument::editOutsideTheTextIsRefused()
{
    QFETCH(int, position);
    QFETCH(int, removed);
    FlowDocument document(nullptr, "a.c", QString());
    document.setText("int x;");
    QVERIFY(!document.edit(position, removed, "y"));
    QCOMPARE(document.text(), QString("int x;"));
}

QTEST_GUILESS_MAIN(TestFlowDocument)
#include "tst_flowdocument.moc"
