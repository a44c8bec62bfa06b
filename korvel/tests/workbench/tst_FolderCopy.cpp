// The folder copy of Save Project As: folders, files and links, hidden ones
// too, links copied as links and never followed.
#include "workbench/FolderCopy.h"
#include "WorkbenchTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

class TestFolderCopy : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_from = m_dir.path() + "/from";
        m_to = m_dir.path() + "/to";
        m_outside = m_dir.path() + "/outside";
        QDir(m_dir.path()).removeRecursively();
        QDir().mkpath(m_dir.path());
        writeFile(m_from + "/a.c", "int a;\n");
        writeFile(m_from + "/.hidden", "hidden\n");
        writeFile(m_from + "/sub/b.c", "int b;\n");
        writeFile(m_from + "/.trash/old.c", "old\n");
        writeFile(m_outside + "/secret.txt", "secret\n");
    }

    void filesAndFolders()
    {
        QCOMPARE(copyDirectory(QDir(m_from), QDir(m_to)), QStringList());
        QCOMPARE(readFile(m_to + "/a.c"), QByteArray("int a;\n"));
        QCOMPARE(readFile(m_to + "/sub/b.c"), QByteArray("int b;\n"));
        QCOMPARE(readFile(m_to + "/.hidden"), QByteArray("hidden\n"));
        QCOMPARE(readFile(m_to + "/.trash/old.c"), QByteArray("old\n"));
    }

    // A copied file has the permissions of the original, whatever the umask;
    // nothing but the copies is left in the folders.
    void permissionsKept()
    {
        QVERIFY(::chmod(QFile::encodeName(m_from + "/sub/b.c").constData(), 0751) == 0);
        const mode_t umask = ::umask(077);
        const QStringList failures = copyDirectory(QDir(m_from), QDir(m_to));
        ::umask(umask);
        QCOMPARE(failures, QStringList());
        struct stat info;
        QVERIFY(::stat(QFile::encodeName(m_to + "/sub/b.c").constData(), &info) == 0);
        QCOMPARE(info.st_mode & 07777, mode_t(0751));
        QCOMPARE(QDir(m_to + "/sub").entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot),
                 QStringList{"b.c"});
    }

    // The temporary files of a save, held by a save that still runs or left by
    // one that was killed, are not copied: nothing else named like them is left.
    void temporaryFilesOfSavesAreNotCopied()
    {
        writeFile(m_from + "/sub/.b.c.korvel-save-Ab3xY9", "half of b\n");
        writeFile(m_from + "/.a.c.korvel-save-", "not a save's\n");
        writeFile(m_from + "/a.c.korvel-save-Ab3xY9", "not hidden\n");
        QCOMPARE(copyDirectory(QDir(m_from), QDir(m_to)), QStringList());
        QVERIFY(!QFileInfo::exists(m_to + "/sub/.b.c.korvel-save-Ab3xY9"));
        QCOMPARE(readFile(m_to + "/.a.c.korvel-save-"), QByteArray("not a save's\n"));
        QCOMPARE(readFile(m_to + "/a.c.korvel-save-Ab3xY9"), QByteArray("not hidden\n"));
        QCOMPARE(readFile(m_to + "/sub/b.c"), QByteArray("int b;\n"));
    }

    void leftOutPathsAreNotCopied()
    {
        QCOMPARE(copyDirectory(QDir(m_from), QDir(m_to), QStringList{m_from + "/.trash", m_from + "/sub/b.c"}),
                 QStringList());
        QVERIFY(!QFileInfo::exists(m_to + "/.trash"));
        QVERIFY(!QFileInfo::exists(m_to + "/sub/b.c"));
        QVERIFY(QFileInfo(m_to + "/sub").isDir());
        QCOMPARE(readFile(m_to + "/.hidden"), QByteArray("hidden\n"));
    }

    // Links inside the tree point to the same place in the copy, links out of it
    // to where the original points, broken ones too; none is followed, so a loop
    // ends nothing and nothing outside is read.
    void linksAreCopiedNotFollowed_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("target");
        QTest::addColumn<QString>("copiedTarget");
        QTest::newRow("file inside, relative") << "inner.c" << "sub/b.c" << "@to/sub/b.c";
        QTest::newRow("folder inside, absolute") << "alias" << "@from/sub" << "@to/sub";
        QTest::newRow("loop back to its parent") << "sub/up" << ".." << "@to";
        QTest::newRow("loop to its own folder") << "sub/self" << "." << "@to/sub";
        QTest::newRow("the root itself") << "sub/root" << "@from" << "@to";
        QTest::newRow("folder outside") << "shared" << "@outside" << "@outside";
        QTest::newRow("file outside, relative") << "sub/secret" << "../../outside/secret.txt"
                                                << "@outside/secret.txt";
        QTest::newRow("broken, outside") << "broken" << "@outside/nowhere" << "@outside/nowhere";
        QTest::newRow("broken inside, hidden") << "sub/.broken" << "gone.c" << "@to/sub/gone.c";
    }

    void linksAreCopiedNotFollowed()
    {
        QFETCH(QString, link);
        QFETCH(QString, target);
        QFETCH(QString, copiedTarget);
        QVERIFY(QFile::link(filled(target), m_from + "/" + link));
        QCOMPARE(copyDirectory(QDir(m_from), QDir(m_to)), QStringList());
        const QFileInfo copied(m_to + "/" + link);
        QVERIFY(copied.isSymLink());
        QCOMPARE(QDir::cleanPath(copied.symLinkTarget()), filled(copiedTarget));
        // Nothing was copied through a link.
        QVERIFY(!QFileInfo(m_to + "/secret.txt").exists());
    }

    // What is neither folder, file nor link is named among the failures, and the
    // copy goes on; a pipe is not read (which would wait for a writer).
    void pipeNamedAmongTheFailures()
    {
        QVERIFY(::mkfifo(QFile::encodeName(m_from + "/sub/pipe").constData(), 0600) == 0);
        QCOMPARE(copyDirectory(QDir(m_from), QDir(m_to)), QStringList{m_to + "/sub/pipe"});
        QVERIFY(!QFileInfo::exists(m_to + "/sub/pipe"));
        QCOMPARE(readFile(m_to + "/sub/b.c"), QByteArray("int b;\n"));
    }

    // A file that is already in the copy is kept and named among the failures.
    void existingFileKept()
    {
        writeFile(m_to + "/a.c", "mine\n");
        QCOMPARE(copyDirectory(QDir(m_from), QDir(m_to)), QStringList{m_to + "/a.c"});
        QCOMPARE(readFile(m_to + "/a.c"), QByteArray("mine\n"));
        QCOMPARE(readFile(m_to + "/sub/b.c"), QByteArray("int b;\n"));
    }

    // A folder that does not exist gives an empty copy.
    void missingFolderGivesEmptyCopy()
    {
        QCOMPARE(copyDirectory(QDir(m_dir.path() + "/none"), QDir(m_to)), QStringList());
        QVERIFY(QFileInfo(m_to).isDir());
        QVERIFY(QDir(m_to).isEmpty());
    }

private:
    QString filled(QString text) const
    {
        return text.replace("@from", m_from).replace("@to", m_to).replace("@outside", m_outside);
    }

    QTemporaryDir m_dir;
    QString m_from;
    QString m_to;
    QString m_outside;
};

QTEST_GUILESS_MAIN(TestFolderCopy)
#include "tst_FolderCopy.moc"
