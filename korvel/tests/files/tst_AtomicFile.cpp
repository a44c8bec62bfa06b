// A write whose file cannot be reached fails with the cause the system gave,
// and leaves nothing behind.
#include "files/AtomicFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>

class TestAtomicFile : public QObject
{
    Q_OBJECT

private slots:
    void unreachableFolderNamesTheCause_data()
    {
        // The path written, relative to the test's folder, and the cause. A
        // folder that the user may not search is told alike ("Permission
        // denied"), which a test run as the superuser cannot see.
        QTest::addColumn<QString>("path");
        QTest::addColumn<int>("cause");
        QTest::newRow("missing folder") << "missing/file.c" << ENOENT;
        QTest::newRow("a file in place of the folder") << "plain/file.c" << ENOTDIR;
        QTest::newRow("folder of links in a loop") << "loop/file.c" << ELOOP;
    }

    void unreachableFolderNamesTheCause()
    {
        QFETCH(QString, path);
        QFETCH(int, cause);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        QFile plain(dir.filePath("plain"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.close();
        QVERIFY(QFile::link(dir.filePath("loop"), dir.filePath("loop")));
        const QStringList before = QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System);
        const QString said = QString::fromLocal8Bit(std::strerror(cause));

        QString error;
        QVERIFY(!AtomicFile::replace(dir.filePath(path), "int a;\n", QString(), &error));
        QCOMPARE(error, said);
        error.clear();
        QVERIFY(!AtomicFile::create(dir.filePath(path), "int a;\n", QString(), &error));
        QCOMPARE(error, said);
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System), before);
    }

    // Links that lead back to themselves name no file: the link stays.
    void linksInALoopAreNotReplaced()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString first = dir.filePath("first.c");
        QVERIFY(QFile::link(dir.filePath("second.c"), first));
        QVERIFY(QFile::link(first, dir.filePath("second.c")));

        QString error;
        QVERIFY(!AtomicFile::replace(first, "int a;\n", QString(), &error));
        QCOMPARE(error, QString::fromLocal8Bit(std::strerror(ELOOP)));
        QCOMPARE(QFileInfo(first).symLinkTarget(), dir.filePath("second.c"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 (QStringList{"first.c", "second.c"}));
    }
};

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "tst_AtomicFile.moc"
