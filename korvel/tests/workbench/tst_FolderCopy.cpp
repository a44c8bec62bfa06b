// The folder copy of Save Project As: the copy holds folders, files and links,
// hidden ones too, as the original holds them (bytes, names as bytes, permissions,
// links as links, never followed), or names what it could not make so.
#include "workbench/FolderCopy.h"
#include "ObeyingPermissionBits.h"
#include "WorkbenchTestSupport.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <fcntl.h>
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
        // Names of any bytes too, which a QDir cannot name.
        std::filesystem::remove_all(QFile::encodeName(m_dir.path()).toStdString());
        QDir().mkpath(m_dir.path());
        writeFile(m_from + "/a.c", "int a;\n");
        writeFile(m_from + "/.hidden", "hidden\n");
        writeFile(m_from + "/sub/b.c", "int b;\n");
        writeFile(m_from + "/.trash/old.c", "old\n");
        writeFile(m_outside + "/secret.txt", "secret\n");
    }

    void cleanup() { std::filesystem::remove_all(QFile::encodeName(m_dir.path()).toStdString()); }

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

    // A relative link keeps its text, so that one inside the tree points to the same
    // place in the copy; an absolute one into the tree is given that place in the
    // copy, one elsewhere keeps its text; a relative one that leads
    // out of the tree is given the path that leads where it led. None is
    // followed, so a loop ends nothing and nothing outside is read.
    void linksAreCopiedNotFollowed_data()
    {
        QTest::addColumn<QString>("link");
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("copiedText");
        QTest::newRow("file inside, relative") << "inner.c" << "sub/b.c" << "sub/b.c";
        QTest::newRow("folder inside, absolute") << "alias" << "@from/sub" << "@to/sub";
        QTest::newRow("loop back to its parent") << "sub/up" << ".." << "..";
        QTest::newRow("loop to its own folder") << "sub/self" << "." << ".";
        QTest::newRow("the root itself") << "sub/root" << "@from" << "@to";
        QTest::newRow("inside, absolute through dots") << "dots" << "@from/sub/../a.c" << "@to/a.c";
        QTest::newRow("up and down again") << "sub/again" << "./../sub/../a.c" << "./../sub/../a.c";
        QTest::newRow("folder outside") << "shared" << "@outside" << "@outside";
        QTest::newRow("file outside, relative") << "sub/secret" << "../../outside/secret.txt"
                                                << "@dir/outside/secret.txt";
        QTest::newRow("outside, then through a name") << "sub/out" << "../../outside/../outside/x"
                                                      << "@dir/outside/../outside/x";
        QTest::newRow("above the root") << "sub/top" << "../../../../../../../.." << "/";
        QTest::newRow("broken, outside") << "broken" << "@outside/nowhere" << "@outside/nowhere";
        QTest::newRow("broken inside, hidden") << "sub/.broken" << "gone.c" << "gone.c";
    }

    void linksAreCopiedNotFollowed()
    {
        QFETCH(QString, link);
        QFETCH(QString, text);
        QFETCH(QString, copiedText);
        QVERIFY(QFile::link(filled(text), m_from + "/" + link));
        QCOMPARE(copyDirectory(QDir(m_from), QDir(m_to)), QStringList());
        QCOMPARE(QFile::decodeName(linkText(m_to + "/" + link)), filled(copiedText));
        // Nothing was copied through a link.
        QVERIFY(!QFileInfo(m_to + "/secret.txt").exists());
    }

    // Names are bytes, whatever their encoding: each comes along as it is.
    void namesAreCopiedAsBytes()
    {
        const QByteArray from = QFile::encodeName(m_from);
        const QByteArray to = QFile::encodeName(m_to);
        const QByteArrayList names{"bad\377.c", "new\nline.c", "--help.c", "tab\t.c", "\303\251t\303\251.c",
                                   "dir\376"};
        for (const QByteArray &name : names)
            writeBytes(from + "/" + name + (name.startsWith("dir") ? "/in\375.c" : ""), name);
        QCOMPARE(copyDirectory(QDir(m_from), QDir(m_to)), QStringList());
        for (const QByteArray &name : names) {
            const QByteArray path = name.startsWith("dir") ? name + "/in\375.c" : name;
            QCOMPARE(readBytes(to + "/" + path), name);
        }
    }

    // Folders keep their permissions, the set-ID and sticky bits too; those that
    // let nothing be made in them are filled first.
    void folderPermissionsKept_data()
    {
        QTest::addColumn<int>("mode");
        QTest::newRow("owner only") << 0700;
        QTest::newRow("read-only") << 0555;
        QTest::newRow("set-user-ID") << 04755;
        QTest::newRow("set-group-ID") << 02750;
        QTest::newRow("sticky") << 01777;
        QTest::newRow("write and search only") << 0311;
    }

    void folderPermissionsKept()
    {
        QFETCH(int, mode);
        // The owner of a folder it may write and search but not read cannot list it.
        if (mode == 0311 && ::geteuid() != 0)
            QSKIP("only the superuser reads such a folder");
        writeFile(m_from + "/kept/deeper/c.c", "int c;\n");
        QVERIFY(::chmod(QFile::encodeName(m_from + "/kept/deeper").constData(), mode_t(mode)) == 0);
        QVERIFY(::chmod(QFile::encodeName(m_from + "/kept").constData(), mode_t(mode)) == 0);
        const QStringList failures = copyDirectory(QDir(m_from), QDir(m_to));
        QVERIFY(::chmod(QFile::encodeName(m_from + "/kept").constData(), 0700) == 0);
        QCOMPARE(failures, QStringList());
        QCOMPARE(modeOf(m_to + "/kept"), mode);
        QCOMPARE(modeOf(m_to + "/kept/deeper"), mode);
        QVERIFY(::chmod(QFile::encodeName(m_to + "/kept").constData(), 0700) == 0);
        QVERIFY(::chmod(QFile::encodeName(m_to + "/kept/deeper").constData(), 0700) == 0);
        QCOMPARE(readFile(m_to + "/kept/deeper/c.c"), QByteArray("int c;\n"));
        QCOMPARE(modeOf(m_to + "/sub"), modeOf(m_from + "/sub"));
    }

    // A folder that cannot be read (no read permission, with or without search) is
    // named with its reason, not copied as an empty one; the rest is copied. Run
    // where the permission bits bind the superuser too.
    void unreadableFoldersNamed()
    {
        writeFile(m_from + "/closed/in.c", "int closed;\n");
        writeFile(m_from + "/xonly/in.c", "int xonly;\n");
        QVERIFY(::chmod(QFile::encodeName(m_from + "/closed").constData(), 0) == 0);
        QVERIFY(::chmod(QFile::encodeName(m_from + "/xonly").constData(), 0311) == 0);
        const QString report = obeyingPermissionBits([this] {
            const QStringList failures = copyDirectory(QDir(m_from), QDir(m_to));
            return failures.join('|') + "|closed:" + (QFileInfo::exists(m_to + "/closed") ? "made" : "not made")
                   + "|b.c:" + readFile(m_to + "/sub/b.c");
        });
        QVERIFY(::chmod(QFile::encodeName(m_from + "/closed").constData(), 0700) == 0);
        QVERIFY(::chmod(QFile::encodeName(m_from + "/xonly").constData(), 0700) == 0);
        const QString denied = QString::fromLocal8Bit(std::strerror(EACCES));
        QCOMPARE(report, m_to + "/closed: the folder cannot be read: " + denied + "|" + m_to
                             + "/xonly: the folder cannot be read: " + denied + "|closed:not made|b.c:int b;\n");
    }

    // What is neither folder, file nor link is named among the failures, and the
    // copy goes on; a pipe is not read (which would wait for a writer).
    void pipeNamedAmongTheFailures()
    {
        QVERIFY(::mkfifo(QFile::encodeName(m_from + "/sub/pipe").constData(), 0600) == 0);
        QCOMPARE(copyDirectory(QDir(m_from), QDir(m_to)),
                 QStringList{m_to + "/sub/pipe: a pipe, which the copy does not read"});
        QVERIFY(!QFileInfo::exists(m_to + "/sub/pipe"));
        QCOMPARE(readFile(m_to + "/sub/b.c"), QByteArray("int b;\n"));
    }

    // A file that is already in the copy is kept and named among the failures.
    void existingFileKept()
    {
        writeFile(m_to + "/a.c", "mine\n");
        QCOMPARE(copyDirectory(QDir(m_from), QDir(m_to)),
                 QStringList{m_to + "/a.c: " + QString::fromLocal8Bit(std::strerror(EEXIST))});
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
        return text.replace("@from", m_from).replace("@to", m_to).replace("@outside", m_outside).replace("@dir", m_dir.path());
    }

    static QByteArray linkText(const QString &path)
    {
        QByteArray text(4096, '\0');
        const ssize_t length = ::readlink(QFile::encodeName(path).constData(), text.data(), size_t(text.size()));
        return text.left(int(qMax<ssize_t>(length, 0)));
    }

    static int modeOf(const QString &path)
    {
        struct stat info;
        return ::lstat(QFile::encodeName(path).constData(), &info) == 0 ? int(info.st_mode & 07777) : -1;
    }

    // Files named by their bytes.
    static void writeBytes(const QByteArray &path, const QByteArray &bytes)
    {
        std::filesystem::create_directories(path.left(path.lastIndexOf('/')).toStdString());
        const int fd = ::open(path.constData(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
        QVERIFY(fd >= 0);
        QCOMPARE(::write(fd, bytes.constData(), size_t(bytes.size())), ssize_t(bytes.size()));
        ::close(fd);
    }

    static QByteArray readBytes(const QByteArray &path)
    {
        QByteArray bytes(4096, '\0');
        const int fd = ::open(path.constData(), O_RDONLY);
        const ssize_t length = fd < 0 ? -1 : ::read(fd, bytes.data(), size_t(bytes.size()));
        if (fd >= 0)
            ::close(fd);
        return length < 0 ? QByteArray("(missing)") : bytes.left(int(length));
    }

    QTemporaryDir m_dir;
    QString m_from;
    QString m_to;
    QString m_outside;
};

QTEST_GUILESS_MAIN(TestFolderCopy)
#include "tst_FolderCopy.moc"
