// The streaming XML reader: the same elements, attributes and error positions whether
// the document arrives at once or a few bytes at a time.
#include "ScannerRecording.h"
#include "XmlConformanceCases.h"

#include <QBuffer>
#include <QFile>
#include <QProcess>
#include <QtTest>

class XmlTraceScannerTests : public QObject
{
    Q_OBJECT

private slots:
    void sameResultInAnyChunks_data();
    void sameResultInAnyChunks();
    void malformedMarkupFailsWhereItStands_data();
    void malformedMarkupFailsWhereItStands();
    void readErrorGivesNoMessage();
    void agreesWithXmllint_data();
    void agreesWithXmllint();
};

void XmlTraceScannerTests::sameResultInAnyChunks_data()
{
    QTest::addColumn<QByteArray>("document");
    QFile sample(FIXTURES_DIR "/traces/sample/node1.trace");
    QVERIFY(sample.open(QIODevice::ReadOnly));
    const QByteArray node1 = sample.readAll();
    QTest::newRow("sample node") << node1;
    QTest::newRow("stop at the end") << QByteArray(node1).replace("</events>", "<stop id=\"1\"/>");
    QTest::newRow("long tag") << "<t><a name=\"" + QByteArray(20000, 'x') + "\"/>\n<stop/></t>";
    QTest::newRow("long comment") << "<t>\r\n<!--" + QByteArray(9000, '-').replace("--", "- ") + "-->\n<stop/></t>";
    QTest::newRow("references") << QByteArray("<?xml version='1.0'?><t name='a&lt;b&#x4E2D;'>\n<x name=\"&bad;\"/></t>");
    QTest::newRow("truncated") << node1.left(node1.size() / 2);
    QTest::newRow("mismatch late") << QByteArray(node1).replace("</events>", "</event>");
    QTest::newRow("byte order mark") << "\xEF\xBB\xBF" + node1;
    QTest::newRow("doctype and cdata") << QByteArray("<!DOCTYPE t [<!ELEMENT t ANY>]><t><![CDATA[<stop/>]]><stop/></t>");
    for (const RefusedDocument& refused : refusedDocuments())
        QTest::newRow(refused.name) << refused.bytes;
    for (const ReadDocument& read : readDocuments())
        QTest::newRow(read.name) << read.bytes;
}

void XmlTraceScannerTests::sameResultInAnyChunks()
{
    QFETCH(QByteArray, document);
    QBuffer whole(&document);
    QVERIFY(whole.open(QIODevice::ReadOnly));
    QStringList expectedElements;
    const QString expected = outcome(whole, &expectedElements);
    for (int chunk : {1, 2, 3, 7, 64, 4095, 4097}) {
        TrickleDevice trickle(document, chunk);
        QStringList elements;
        QCOMPARE(outcome(trickle, &elements), expected);
        QCOMPARE(elements, expectedElements);
    }
}

void XmlTraceScannerTests::malformedMarkupFailsWhereItStands_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<QString>("expected");
    QTest::newRow("attribute without equals") << QByteArray("<t>\n<a name \"x\"/></t>")
                                              << "unexpected character at 2:9";
    QTest::newRow("end tag with an attribute") << QByteArray("<t>\n</t x>") << "unexpected character at 2:5";
    QTest::newRow("end after attribute name") << QByteArray("<t>\n<a name ") << "unexpected end of file at 2:9";
    QTest::newRow("end inside end tag") << QByteArray("<t>\n</t ") << "unexpected end of file at 2:5";
}

void XmlTraceScannerTests::malformedMarkupFailsWhereItStands()
{
    QFETCH(QByteArray, document);
    QFETCH(QString, expected);
    for (int chunk : {1, 2, 3, 64}) {
        TrickleDevice trickle(document, chunk);
        QStringList elements;
        QCOMPARE(outcome(trickle, &elements), expected);
    }
}

void XmlTraceScannerTests::readErrorGivesNoMessage()
{
    QFile closed(FIXTURES_DIR "/traces/sample/node1.trace");
    QStringList elements;
    QCOMPARE(outcome(closed, &elements), QString(" at 0:0"));
}

void XmlTraceScannerTests::agreesWithXmllint_data()
{
    QTest::addColumn<QByteArray>("document");
    QTest::addColumn<bool>("wellFormed");
    for (const RefusedDocument& refused : refusedDocuments())
        QTest::newRow(refused.name) << refused.bytes << false;
    for (const ReadDocument& read : readDocuments())
        QTest::newRow(read.name) << read.bytes << true;
}

// Each document's verdict is xmllint's: well formed or not (xmllint reads neither
// external subsets nor external entities here either).
void XmlTraceScannerTests::agreesWithXmllint()
{
    QFETCH(QByteArray, document);
    QFETCH(bool, wellFormed);
    QProcess xmllint;
    xmllint.start("xmllint", {"--noout", "--nonet", "-"});
    if (!xmllint.waitForStarted())
        QSKIP("xmllint is not installed");
    xmllint.write(document);
    xmllint.closeWriteChannel();
    QVERIFY(xmllint.waitForFinished());
    QCOMPARE(xmllint.exitCode() == 0, wellFormed);
    QBuffer device(&document);
    QVERIFY(device.open(QIODevice::ReadOnly));
    QStringList elements;
    QCOMPARE(outcome(device, &elements) == "read", wellFormed);
}

QTEST_MAIN(XmlTraceScannerTests)
#include "XmlTraceScannerTests.moc"
