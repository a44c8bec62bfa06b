// One output channel of the build, given back in whole lines.
#include "build/OutputLineBuffer.h"

#include <QtTest>

class TestOutputLineBuffer : public QObject
{
    Q_OBJECT

private slots:
    void pieces_data()
    {
        QTest::addColumn<QList<QByteArray>>("pieces");
        QTest::addColumn<QStringList>("given");
        QTest::addColumn<QString>("rest");
        QTest::newRow("whole lines") << QList<QByteArray>{"a.c:1: x\nb\n"} << QStringList{"a.c:1: x\nb\n"} << "";
        QTest::newRow("a line in two pieces")
            << QList<QByteArray>{"main.c:1", "2:5: error: x\nnext"} << QStringList{"", "main.c:12:5: error: x\n"}
            << "next\n";
        QTest::newRow("a line in three pieces")
            << QList<QByteArray>{"ab", "cd", "e\n"} << QStringList{"", "", "abcde\n"} << "";
        // "ü" is two bytes in UTF-8; its first byte ends one piece.
        QTest::newRow("a character cut in two")
            << QList<QByteArray>{"gr\xc3", "\xbc\xc3\x9f\n"} << QStringList{"", QString::fromUtf8("grüß\n")} << "";
        QTest::newRow("NUL bytes dropped")
            << QList<QByteArray>{QByteArray("a\0b\n", 4)} << QStringList{"ab\n"} << "";
        QTest::newRow("no end") << QList<QByteArray>{"tail"} << QStringList{""} << "tail\n";
        QTest::newRow("nothing") << QList<QByteArray>{""} << QStringList{""} << "";
    }

    void pieces()
    {
        QFETCH(QList<QByteArray>, pieces);
        QFETCH(QStringList, given);
        OutputLineBuffer buffer;
        QStringList actual;
        for (const QByteArray &piece : pieces)
            actual << buffer.take(piece);
        QCOMPARE(actual, given);
        QTEST(buffer.takeRest(), "rest");
        QCOMPARE(buffer.takeRest(), QString());
    }

    // A line that never ends is given back once it is too long to wait for.
    void endlessLineIsGivenBack()
    {
        OutputLineBuffer buffer;
        const QByteArray piece(4096, 'x');
        QString given;
        int pieces = 0;
        while (given.isEmpty() && pieces < 100) {
            given = buffer.take(piece);
            ++pieces;
        }
        QCOMPARE(given.size(), pieces * piece.size() + 1);
        QVERIFY(given.size() > OutputLineBuffer::longestLine);
        QVERIFY(given.endsWith('\n'));
        QCOMPARE(buffer.takeRest(), QString());
    }
};

QTEST_GUILESS_MAIN(TestOutputLineBuffer)
#include "tst_OutputLineBuffer.moc"
