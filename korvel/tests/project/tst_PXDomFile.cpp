/*
 * Each check is driven by a table: the slot ending in _data adds rows, and the slot of the same
 * name runs once per row. One table gives the same path to xmllint and to PXDomFile::parse and
 * compares the two verdicts, so no expected result is written down. The other writes bytes to a
 * file and expects an exact message, line and column. Both work in one temporary directory, which
 * initTestCase fills before the first row runs.
 */
#include "project/PXDomFile.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// The reader of the designer's XML files judges files as xmllint does: XML
// files of the system and of the bundled projects, and broken ones made here.
// Bytes that are not UTF-8 are reported where they stand.
class TestPXDomFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void agreesWithXmllint_data();
    void agreesWithXmllint();
    void invalidUtf8IsPlacedAtItsByte_data();
    void invalidUtf8IsPlacedAtItsByte();

private:
    QTemporaryDir m_dir;
};

namespace {

QByteArray nested(int depth)
{
    // The root counts as the first level, so nested(200) holds 200 elements, one inside the other.
    return QByteArray("<x>").repeated(depth) + QByteArray("</x>").repeated(depth) + "\n";
}

// Files made here, by name: text that xmllint accepts or refuses.
const QList<QPair<QString, QByteArray>> madeFiles{
    {"invalid-utf8.xml", "<?xml version=\"1.0\"?>\n<a v=\"x\xff\"/>\n"},
    {"latin1.xml", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>\n<a v=\"x\xff\"/>\n"},
    {"depth-200.xml", nested(200)},
    {"depth-300.xml", nested(300)},
    {"truncated.xml", "<?xml version=\"1.0\"?>\n<system><node name=\"a\">\n"},
    {"undefined-entity.xml", "<a>&unknown;</a>\n"},
    {"two-roots.xml", "<a/><b/>\n"},
};

} // namespace

void TestPXDomFile::initTestCase()
{
    // The QFile closes at the end of each pass, which puts the bytes on disk before xmllint opens
    // the file by name.
    for (const auto &made : madeFiles) {
        QFile file(m_dir.filePath(made.first));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write(made.second);
    }
}

void TestPXDomFile::agreesWithXmllint_data()
{
    QTest::addColumn<QString>("path");
    for (const char *file : {"/usr/share/mime/packages/freedesktop.org.xml", "/etc/fonts/fonts.conf",
                             "/usr/share/dbus-1/system.conf", "/usr/share/xml/iso-codes/iso_3166-1.xml",
                             "/usr/share/vulkan/registry/vk.xml"})
        QTest::newRow(file) << QString(file);
    for (const char *file : {"projects/sample/Configuration/sample.system", "projects/conveyor/Configuration/conveyor.system",
                             "rtos/cortexm3/metamodel/dualboard.nodegroup", "rtos/share/metamodel/tasks.entity"})
        QTest::newRow(file) << QString(FIXTURES_DIR "/") + file;
    for (const auto &made : madeFiles)
        QTest::newRow(qPrintable(made.first)) << m_dir.filePath(made.first);
}

void TestPXDomFile::agreesWithXmllint()
{
    QFETCH(QString, path);
    if (QStandardPaths::findExecutable("xmllint").isEmpty())
        QSKIP("xmllint is not installed");
    if (!QFile::exists(path))
        QSKIP("not on this machine");
    QProcess xmllint;
    xmllint.start("xmllint", {"--noout", "--nonet", path});
    // An xmllint that does not start, or runs longer than a minute, fails the row instead of
    // counting as a refusal.
    QVERIFY(xmllint.waitForFinished(60000));
    // The exit code means something only after a normal exit, so a crash counts as a refusal.
    const bool wellFormed = xmllint.exitStatus() == QProcess::NormalExit && xmllint.exitCode() == 0;
    QDomDocument document;
    const PXDomFile::ParseResult parsed = PXDomFile::parse(path, document);
    QVERIFY2(parsed.ok == wellFormed, qPrintable(parsed.message + xmllint.readAllStandardError()));
    if (!parsed.ok)
        QVERIFY(parsed.line > 0 && !parsed.message.isEmpty());
}

// The line and the column (in characters, from 1) of the first byte that is not
// UTF-8, however far into the file it stands.
void TestPXDomFile::invalidUtf8IsPlacedAtItsByte_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<int>("line");
    QTest::addColumn<int>("column");
    QByteArray longFile = "<?xml version=\"1.0\"?>\n<system>\n";
    for (int line = 3; line < 301; ++line)
        longFile += "    <node name=\"n" + QByteArray::number(line) + "\"/>\n";
    longFile += "    <node name=\"caf\xe9\"/>\n</system>\n";
    QTest::newRow("stray byte on line 301") << longFile << 301 << 20;
    // Six ASCII characters come first, then one of two bytes and one of three, each a single
    // column, so \xc3 stands at 6 + 2 + 1 = 9. It is invalid because "(" cannot continue it.
    QTest::newRow("after characters of several bytes")
        << QByteArray("<?xml version=\"1.0\"?>\n<a v=\"\xc3\xa9\xe2\x82\xac\xc3(\"/>\n") << 2 << 9;
    QTest::newRow("overlong form") << QByteArray("<a>\n<b>\xc0\xaf</b></a>") << 2 << 4;
    QTest::newRow("surrogate") << QByteArray("<a>\n\n  \xed\xa0\x80</a>") << 3 << 3;
    // These four bytes would decode to U+110000, one past the last code point.
    QTest::newRow("beyond U+10FFFF") << QByteArray("<a>\xf4\x90\x80\x80</a>") << 1 << 4;
    QTest::newRow("cut short at the end") << QByteArray("<a/>\n\xe2\x82") << 2 << 1;
    QTest::newRow("lines ended by CR LF and by CR") << QByteArray("<a>\r\n<b/>\r<c>x\xff</c></a>") << 3 << 5;
}

void TestPXDomFile::invalidUtf8IsPlacedAtItsByte()
{
    QFETCH(QByteArray, text);
    QFETCH(int, line);
    QFETCH(int, column);
    const QString path = m_dir.filePath("placed.xml");
    QFile file(path);
    // The rows share one file name, so the text of the row before has to go first.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(text);
    file.close();
    QDomDocument document;
    const PXDomFile::ParseResult parsed = PXDomFile::parse(path, document);
    QVERIFY(!parsed.ok);
    QCOMPARE(parsed.message, QString("The file holds bytes that are not valid UTF-8 text."));
    QCOMPARE(parsed.line, line);
    QCOMPARE(parsed.column, column);
}

QTEST_MAIN(TestPXDomFile)
#include "tst_PXDomFile.moc"
