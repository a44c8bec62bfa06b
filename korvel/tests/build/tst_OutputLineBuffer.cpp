// One output channel of the build, given back in whole lines.
#include "build/OutputLineBuffer.h"

#include <QtTest>

class TestOutputLineBuffer : public QObject
{
    Q_OBJECT

private slots:
    void chunks_data()
    {
        // The chunks go in one by one, and "given" has one entry for each, empty where the chunk
        // completes no line. "rest" is what takeRest() returns afterwards.
        QTest::addColumn<QList<QByteArray>>("chunks");
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QString>("rest");
        QTest::newRow("whole lines") << QList<QByteArray>{"a.c:1: x\nb\n"} << QStringList{"a.c:1: x\nb\n"} << "";
        // "main.c:1" completes nothing and gives "". The second chunk completes "main.c:12:5:
        // error: x" and leaves "next", which takeRest() closes with a line break of its own.
        QTest::newRow("a line in two chunks")
            << QList<QByteArray>{"main.c:1", "2:5: error: x\nnext"} << QStringList{"", "main.c:12:5: error: x\n"}
            << "next\n";
        QTest::newRow("a line in three chunks")
            << QList<QByteArray>{"ab", "cd", "e\n"} << QStringList{"", "", "abcde\n"} << "";
        // "ü" is two bytes in UTF-8; its first byte ends one chunk.
        QTest::newRow("a character cut in two")
            << QList<QByteArray>{"gr\xc3", "\xbc\xc3\x9f\n"} << QStringList{"", QString::fromUtf8("grüß\n")} << "";
        // The length is given because a plain literal would end at the NUL; the four bytes a, NUL,
        // b and line break become "ab\n".
        QTest::newRow("NUL bytes dropped")
            << QList<QByteArray>{QByteArray("a\0b\n", 4)} << QStringList{"ab\n"} << "";
        QTest::newRow("no end") << QList<QByteArray>{"tail"} << QStringList{""} << "tail\n";
        QTest::newRow("nothing") << QList<QByteArray>{""} << QStringList{""} << "";
    }

    void chunks()
    {
        QFETCH(QList<QByteArray>, chunks);
        QFETCH(QStringList, given);
        OutputLineBuffer buffer;
        QStringList actual;
        for (const QByteArray &chunk : chunks)
            actual << buffer.take(chunk);
        QCOMPARE(actual, given);
        QTEST(buffer.takeRest(), "rest");
        // Taking the rest empties the buffer, so a second call finds nothing.
        QCOMPARE(buffer.takeRest(), QString());
    }

    // A line that never ends is given back once it is too long to wait for.
    void endlessLineIsGivenBack()
    {
        OutputLineBuffer buffer;
        const QByteArray chunk(4096, 'x');
        QString given;
        int chunks = 0;
        // The bound of 100 chunks ends the loop if the buffer never gives anything back.
        while (given.isEmpty() && chunks < 100) {
            given = buffer.take(chunk);
            ++chunks;
        }
        // All bytes taken so far come back at once, 4096 for each chunk, plus one for the line
        // break that the buffer adds.
        QCOMPARE(given.size(), chunks * chunk.size() + 1);
        QVERIFY(given.size() > OutputLineBuffer::longestLine);
        QVERIFY(given.endsWith('\n'));
        QCOMPARE(buffer.takeRest(), QString());
    }
};

QTEST_GUILESS_MAIN(TestOutputLineBuffer)
#include "tst_OutputLineBuffer.moc"
