// A write whose file cannot be reached, or may not be written, fails with the
// cause the system gave, and leaves nothing behind.
#include "files/AtomicFile.h"

#include "OwnerPermissions.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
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
    // The version a write leaves tells the digest of the file's bytes for as
    // long as the file is that version, and no longer.
    void aVersionTellsItsDigestWhileTheFileIsIt_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<bool>("told");
        QTest::newRow("unchanged") << "" << true;
        QTest::newRow("touched") << "touch" << false;
        QTest::newRow("written again alike") << "rewrite" << false;
        QTest::newRow("removed") << "remove" << false;
    }

    void aVersionTellsItsDigestWhileTheFileIsIt()
    {
        QFETCH(QString, change);
        QFETCH(bool, told);
        QTemporaryDir dir;
        const QString path = dir.filePath("a.c");
        FileVersion written;
        QString error;
        QVERIFY(AtomicFile::replace(path, "int a;\n", QString(), &error, &written));
        QFile file(path);
        if (change == "touch") {
            QVERIFY(file.open(QIODevice::ReadWrite));
            QVERIFY(file.setFileTime(QFileInfo(path).lastModified().addSecs(-60), QFileDevice::FileModificationTime));
        } else if (change == "rewrite") {
            QVERIFY(AtomicFile::replace(path, "int a;\n", QString(), &error));
        } else if (change == "remove") {
            QVERIFY(file.remove());
        }
        QCOMPARE(written.digestWhileAt(path),
                 told ? QCryptographicHash::hash("int a;\n", QCryptographicHash::Sha256).toHex() : QByteArray());
        QCOMPARE(FileVersion().digestWhileAt(path), QByteArray());
    }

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

    // Files written as one: whichever of them cannot be reached, lies outside
    // the confining folder or is to be made where a file is, none is written,
    // nothing is left beside them, and the failure names that file.
    void aFileOfSeveralThatCannotBeWrittenChangesNone_data()
    {
        QTest::addColumn<QString>("second");
        QTest::addColumn<bool>("create");
        QTest::addColumn<QString>("error");
        QTest::newRow("missing folder") << "missing/b.map" << false << QString::fromLocal8Bit(std::strerror(ENOENT));
        QTest::newRow("link in a loop") << "loop.map" << false << QString::fromLocal8Bit(std::strerror(ELOOP));
        QTest::newRow("link out of the folder") << "out.map" << false << "it would replace @/outside/out.map, which "
                                                                          "lies outside the project folder @/project.";
        QTest::newRow("new file where one is") << "b.map" << true << QString::fromLocal8Bit(std::strerror(EEXIST));
        QTest::newRow("all can be written") << "b.map" << false << QString();
    }

    void aFileOfSeveralThatCannotBeWrittenChangesNone()
    {
        QFETCH(QString, second);
        QFETCH(bool, create);
        QFETCH(QString, error);
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        const QString root = QFileInfo(dir.path()).canonicalFilePath();
        const QString project = root + "/project";
        QVERIFY(QDir().mkpath(project) && QDir().mkpath(root + "/outside"));
        for (const QString &name : {QString("project/a.system"), QString("project/b.map"), QString("project/c.mk"),
                                    QString("outside/out.map")}) {
            QFile file(root + '/' + name);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.write("old " + name.toUtf8());
        }
        QVERIFY(QFile::link(project + "/loop.map", project + "/loop.map"));
        QVERIFY(QFile::link(root + "/outside/out.map", project + "/out.map"));
        const QStringList before = contents(root);

        AtomicFiles files;
        files.replace(project + "/a.system", "new a", project);
        if (create)
            files.create(project + '/' + second, "new b", project);
        else
            files.replace(project + '/' + second, "new b", project);
        files.replace(project + "/c.mk", "new c", project);
        const bool written = files.write();

        QCOMPARE(written, error.isEmpty());
        if (written) {
            QCOMPARE(contents(root).filter("project/").filter("new").size(), 3);
            return;
        }
        QCOMPARE(files.failedPath(), project + '/' + second);
        QCOMPARE(files.error(), QString(error).replace('@', root));
        QCOMPARE(contents(root), before);
    }

private:
    // Every file under the folder with its bytes, as "path: bytes", and every
    // link as "path -> target".
    static QStringList contents(const QString &folder)
    {
        QStringList found;
        QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext()) {
            const QString path = it.next();
            const QFileInfo info = it.fileInfo();
            QFile file(path);
            found << path.mid(folder.size() + 1)
                    + (info.isSymLink() ? " -> " + info.symLinkTarget()
                       : info.isFile() && file.open(QIODevice::ReadOnly) ? ": " + QString::fromUtf8(file.readAll())
                                                                          : QString());
        }
        found.sort();
        return found;
    }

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
