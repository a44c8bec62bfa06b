#include "project/PXDomFile.h"

#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QtTest>

// The reader of the designer's XML files judges files as xmllint does: XML
// files of the system and of the bundled projects, and broken ones made here.
class TestPXDomFile : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void agreesWithXmllint_data();
    void agreesWithXmllint();

private:
    QTemporaryDir m_dir;
};

namespace {

QByteArray nested(int depth)
{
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
    if (QStandardPaths::findExecutable("xmllint").isEmpty())
        QSKIP("xmllint is not installed");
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
    if (!QFile::exists(path))
        QSKIP("not on this machine");
    QProcess xmllint;
    xmllint.start("xmllint", {"--noout", "--nonet", path});
    QVERIFY(xmllint.waitForFinished(60000));
    const bool wellFormed = xmllint.exitStatus() == QProcess::NormalExit && xmllint.exitCode() == 0;
    QDomDocument document;
    const PXDomFile::ParseResult parsed = PXDomFile::parse(path, document);
    QVERIFY2(parsed.ok == wellFormed, qPrintable(parsed.message + xmllint.readAllStandardError()));
    if (!parsed.ok)
        QVERIFY(parsed.line > 0 && !parsed.message.isEmpty());
}

QTEST_MAIN(TestPXDomFile)
#include "tst_PXDomFile.moc"
