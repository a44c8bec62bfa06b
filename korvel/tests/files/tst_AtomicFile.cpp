// A write whose file cannot be reached, or may not be written, fails with the
// cause the system gave, and leaves nothing behind.
#include "files/AtomicFile.h"

#include "OwnerPermissions.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <sys/wait.h>
#include <unistd.h>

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

    // A file that the user may not write stays as it is, though its folder
    // would let a new file take its place. The write is tried by a child
    // process without the capabilities of the superuser, who may write anything.
    void aFileTheUserMayNotWriteIsKept()
    {
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString path = dir.filePath("kept.c");
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write("int kept;\n");
        file.close();
        QVERIFY(file.setPermissions(QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther));

        const pid_t child = ::fork();
        QVERIFY(child >= 0);
        if (child == 0)
            ::_exit(refusedByPermissionBits(path));
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        QVERIFY(WIFEXITED(status));
        QCOMPARE(WEXITSTATUS(status), 0);
        QCOMPARE(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray(), QByteArray("int kept;\n"));
        QCOMPARE(QDir(dir.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot),
                 QStringList{"kept.c"});
    }

private:
    // In the child: 0 when replacing the file is refused as "Permission denied".
    static int refusedByPermissionBits(const QString &path)
    {
        if (obeyPermissionBits() != 0)
            return 2;
        QString error;
        if (AtomicFile::replace(path, "int lost;\n", QString(), &error))
            return 1;
        return error == QString::fromLocal8Bit(std::strerror(EACCES)) ? 0 : 3;
    }
};

QTEST_GUILESS_MAIN(TestAtomicFile)
#include "tst_AtomicFile.moc"
