// The streaming XML reader: the same elements, attributes and error positions whether
// the document arrives at once or a few bytes at a time.
#include "XmlTraceScanner.h"

#include <QBuffer>
#include <QFile>
#include <QtTest>

#include <algorithm>

namespace {

// A device that hands out at most `chunk` bytes per read, like a slow pipe.
class TrickleDevice : public QIODevice
{
public:
    TrickleDevice(const QByteArray& data, int chunk)
        : data(data)
        , chunk(chunk)
    {
        open(QIODevice::ReadOnly | QIODevice::Unbuffered);
    }
    bool isSequential() const override { return true; }

protected:
    qint64 readData(char* target, qint64 maxSize) override
    {
        const qint64 size = std::min({maxSize, qint64(chunk), qint64(data.size()) - position});
        memcpy(target, data.constData() + position, size_t(size));
        position += size;
        return size;
    }
    qint64 writeData(const char*, qint64) override { return -1; }

private:
    QByteArray data;
    int chunk;
    qint64 position = 0;
};

// Records every start tag with its attributes; stops at an element named "stop".
class Recorder : public XmlTraceScanner::Handler
{
public:
    bool startElement(std::string_view localName, const XmlTraceScanner::Attributes& attributes) override
    {
        QString line = QString::fromUtf8(localName.data(), int(localName.size()));
        for (const char* name : {"id", "name", "type", "param2"}) {
            const std::string_view value = attributes.value(name);
            if (!value.empty())
                line += QString(" %1=%2").arg(name, QString::fromUtf8(value.data(), int(value.size())));
        }
        elements << line;
        return localName != "stop";
    }
    QString errorString() const override { return "stopped"; }
    QStringList elements;
};

QString outcome(QIODevice& device, QStringList* elements)
{
    XmlTraceScanner scanner(device);
    Recorder recorder;
    const bool read = scanner.parse(recorder);
    *elements = recorder.elements;
    return read ? QString("read")
                : QString("%1 at %2:%3").arg(scanner.errorMessage()).arg(scanner.errorLine()).arg(scanner.errorColumn());
}

} // namespace

class XmlTraceScannerTests : public QObject
{
    Q_OBJECT

private slots:
    void sameResultInAnyChunks_data();
    void sameResultInAnyChunks();
    void readErrorGivesNoMessage();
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

void XmlTraceScannerTests::readErrorGivesNoMessage()
{
    QFile closed(FIXTURES_DIR "/traces/sample/node1.trace");
    QStringList elements;
    QCOMPARE(outcome(closed, &elements), QString(" at 0:0"));
}

QTEST_MAIN(XmlTraceScannerTests)
#include "XmlTraceScannerTests.moc"
