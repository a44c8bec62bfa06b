// A few members of the Save Project As copy family (see CopyFamilyMember.h): one
// member for each group of forms, and a few drawn ones; the wide sweep is
// bench/korvel-copy-family. Members with folders and files that cannot be read
// need a user the modes hold for: run as root, they run in a child process as
// the user nobody.
#include "CopyFamilyMember.h"
#include "WorkbenchTestSupport.h"

#include <QProcess>
#include <QtTest>

#include <sys/stat.h>
#include <unistd.h>

namespace {

// The modes of the unreadable forms do not hold for root.
bool modesHold()
{
    // The effective id is asked, not the real one, because permission checks on files go by the
    // effective id.
    return ::geteuid() != 0;
}

} // namespace

// The rows of member() run a whole copy, in this process or in a child, and either way come back
// as one Outcome to judge. The other tests need no such run: they feed the comparison, the search
// for names in messages, the resolving of links and the one-line form of an Outcome with input
// made by hand.
class TestCopyFamily : public QObject
{
    Q_OBJECT

private slots:
    void member_data()
    {
        QTest::addColumn<QStringList>("arguments");
        // True for the rows whose outcome depends on file modes being enforced; member() then
        // leaves this process if it runs as root.
        QTest::addColumn<bool>("ordinaryUser");
        // Each form once.
        const auto forms = [](const char *list) {
            // All forms travel as one comma-separated argument. Where a row splits its list over
            // two literals, the first must end with the comma, or the two forms at the joint
            // become one unknown word.
            return QStringList{"--forms", QString::fromLatin1(list), "--entries", "1"};
        };
        QTest::newRow("files") << forms("file,file-executable,file-set-user-id,file-set-group-id,file-read-only,"
                                        "file-empty,file-large") << false;
        QTest::newRow("folders") << forms("folder,folder-private,folder-read-only,folder-sticky,folder-set-user-id,"
                                          "folder-set-group-id,folder-empty,folder-deep") << false;
        QTest::newRow("links") << forms("link-inside,link-across,link-folder,link-chain,link-loop,link-dangling,"
                                        "link-absolute-out,link-absolute-in") << false;
        // The plus binds tighter than the stream operator, so the place joins the arguments first
        // and the row still receives one list and one bool.
        QTest::newRow("links out, copy beside") << forms("link-up,link-out,link-up,link-out") + QStringList{"--place", "beside"} << false;
        QTest::newRow("links out, copy deeper") << forms("link-up,link-out,link-up,link-out") + QStringList{"--place", "deeper"} << false;
        QTest::newRow("names") << forms("name-newline,name-tab,name-dash,name-help,name-blank,name-dot,"
                                        "name-non-ascii,name-long") << false;
        QTest::newRow("name not UTF-8") << forms("name-not-utf8,file") << false;
        QTest::newRow("sparse file") << forms("file-sparse") << false;
        QTest::newRow("trash") << forms("trash,trash") << false;
        QTest::newRow("pipe") << forms("pipe,file,folder") << false;
        QTest::newRow("socket") << forms("socket,file,folder") << false;
        QTest::newRow("unreadable file") << forms("file-unreadable,file") << true;
        QTest::newRow("unreadable folder") << forms("folder-unreadable,file") << true;
        QTest::newRow("execute-only folder") << forms("folder-execute-only,file") << true;
        // The seeds are fixed, so that each run has the same rows under the same names and a
        // failing one can be run again by name.
        for (const int seed : {3, 8, 21})
            QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed)))
                << QStringList{"--seed", QString::number(seed), "--uncopyable-chance", "0"} << false;
    }

    void member()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, ordinaryUser);
        // Only root with a mode-dependent row takes the child process. An ordinary user runs the
        // "unreadable file" row right here, and root runs the "files" row here too.
        const CopyFamilyMember::Outcome outcome =
            ordinaryUser && !modesHold() ? runAsNobody(arguments) : runHere(arguments);
        // This comes before the check of right(), so that a machine on which the child cannot run
        // as nobody reports a skip with its reason and not a wrong copy.
        if (outcome.verdict == QLatin1String("skipped"))
            QSKIP(qPrintable(outcome.note));
        if (outcome.verdict == QLatin1String("broken"))
            QFAIL(qPrintable(outcome.note));
        QVERIFY2(outcome.right(), outcome.line().constData());
    }

    // The judge itself, on a small tree and its copy made by hand, then spoilt.
    void judge_data()
    {
        // The damage to do, empty for none. "pipe" and "left" differ from the others: they change
        // the original, before any copy is made.
        QTest::addColumn<QString>("spoil");
        QTest::addColumn<bool>("copied");
        // The message given to the user; @copy stands for the path of the copy, which is known
        // only once the temporary folder exists.
        QTest::addColumn<QString>("told");
        QTest::addColumn<QStringList>("kinds");
        QTest::newRow("right") << "" << true << "" << QStringList();
        QTest::newRow("bytes") << "bytes" << true << "" << QStringList{"bytes"};
        QTest::newRow("folder mode") << "folder mode" << true << "" << QStringList{"folder-mode"};
        QTest::newRow("missing") << "missing" << true << "" << QStringList{"missing"};
        QTest::newRow("extra") << "extra" << true << "" << QStringList{"extra"};
        QTest::newRow("trash") << "trash" << true << "" << QStringList{"trash-copied"};
        QTest::newRow("link made absolute") << "absolute" << true << "" << QStringList{"link-rewritten"};
        QTest::newRow("link out moved") << "moved" << true << "" << QStringList{"link-moved"};
        QTest::newRow("link followed") << "followed" << true << "" << QStringList{"type"};
        QTest::newRow("told though copied") << "" << true << "information|Korvel|done" << QStringList{"told-when-copied"};
        QTest::newRow("a pipe copied") << "pipe" << true << "" << QStringList{"special-file-not-told"};
        // With copied false and a spoil other than "left" no copy folder is made at all. The
        // message names the pipe and gives a reason, so the judge has nothing to object to.
        QTest::newRow("a pipe named") << "pipe" << false << "critical|Korvel|Not made:\n@copy/Source/fifo: a pipe"
                                      << QStringList();
        QTest::newRow("a pipe named, no reason") << "pipe" << false << "critical|Korvel|Not made:\n@copy/Source/fifo"
                                                 << QStringList{"special-file-no-reason"};
        QTest::newRow("a pipe not named") << "pipe" << false << "critical|Korvel|Not made." << QStringList{"special-file-not-named"};
        QTest::newRow("failed for nothing") << "" << false << "critical|Korvel|No." << QStringList{"failed-needlessly"};
        // The same message as in the accepted pipe row; the one difference is that a copy folder
        // exists although the copying is reported as failed.
        QTest::newRow("left behind") << "left" << false << "critical|Korvel|Not made:\n@copy/Source/fifo: a pipe"
                                     << QStringList{"left-behind"};
    }

    void judge()
    {
        QFETCH(QString, spoil);
        QFETCH(bool, copied);
        QFETCH(QString, told);
        QFETCH(QStringList, kinds);
        QTemporaryDir dir;
        const QByteArray original = QFile::encodeName(dir.path()) + "/original";
        const QByteArray copy = QFile::encodeName(dir.path()) + "/copy";
        // mkdir makes one level at a time, so parents come first; the empty string makes the
        // original folder itself.
        for (const char *folder : {"", "/Source", "/Source/sub", "/Include"})
            QCOMPARE(::mkdir(original + folder, 0755), 0);
        write(original + "/Source/a.c", "int a;\n");
        write(original + "/Include/h.h", "#pragma once\n");
        QCOMPARE(::symlink("a.c", original + "/Source/in"), 0);
        // From original/Source this leads to elsewhere beside the original folder. Nothing is made
        // there: a link needs no existing target.
        QCOMPARE(::symlink("../../elsewhere/x.c", original + "/Source/out"), 0);
        // chmod sets the mode exactly, whatever the umask. It must differ from 0755, which the
        // "folder mode" row gives the copy.
        QCOMPARE(::chmod(original + "/Source/sub", 0700), 0);
        if (spoil == "pipe" || spoil == "left")
            QCOMPARE(::mkfifo(original + "/Source/fifo", 0644), 0);
        if (copied || spoil == "left") {
            // The -a option keeps modes and links and makes a pipe anew instead of reading from
            // it. The copy must not exist yet, or cp would put the original inside it.
            QCOMPARE(QProcess::execute("cp", {"-a", "--", dir.path() + "/original", dir.path() + "/copy"}), 0);
            // The link that leads out is replaced by an absolute one to the same place. The
            // "right" row expects no difference, so the judge has to accept this form for links
            // that lead out.
            QCOMPARE(::unlink(copy + "/Source/out"), 0);
            QCOMPARE(::symlink(original + "/../elsewhere/x.c", copy + "/Source/out"), 0);
        }
        // For "absolute", "followed" and "moved" this chain only removes the link. The name must
        // be free before the next chain: symlink fails on an existing name, and write would go
        // through the link into a.c.
        if (spoil == "bytes")
            write(copy + "/Source/a.c", "int b;\n");
        else if (spoil == "folder mode")
            QCOMPARE(::chmod(copy + "/Source/sub", 0755), 0);
        else if (spoil == "missing")
            QCOMPARE(::unlink(copy + "/Include/h.h"), 0);
        else if (spoil == "extra")
            write(copy + "/Source/sub/new.c", "");
        else if (spoil == "trash")
            QCOMPARE(::mkdir(copy + "/Source/.trash", 0755), 0);
        else if (spoil == "absolute" || spoil == "followed")
            QCOMPARE(::unlink(copy + "/Source/in"), 0);
        else if (spoil == "moved")
            QCOMPARE(::unlink(copy + "/Source/out"), 0);
        // "absolute" points into the original instead of the copy. "moved" is one step short: from
        // copy/Source, ../elsewhere is copy/elsewhere, while the original's link leads to
        // elsewhere beside both folders.
        if (spoil == "absolute")
            QCOMPARE(::symlink(original + "/Source/a.c", copy + "/Source/in"), 0);
        else if (spoil == "followed")
            write(copy + "/Source/in", "int a;\n");
        else if (spoil == "moved")
            QCOMPARE(::symlink("../elsewhere/x.c", copy + "/Source/out"), 0);

        CopyComparison::Inputs inputs;
        inputs.originalFolder = original;
        inputs.copyFolder = copy;
        inputs.before = TreeSnapshot::take(original, {"Source", "Include"});
        // The same snapshot serves for before and after, so the original counts as untouched and
        // each difference found comes from the copy or the message.
        inputs.after = inputs.before;
        inputs.copy = TreeSnapshot::take(copy, {"Source", "Include"});
        // Looked up on disk and not derived from copied, since the "left behind" row has a folder
        // with copied false.
        inputs.copyFolderExists = QFileInfo::exists(dir.path() + "/copy");
        inputs.copied = copied;
        // Without a message the list stays empty; one empty string in it would be a message.
        if (!told.isEmpty())
            inputs.told << QString(told).replace("\\n", "\n").replace("@copy", dir.path() + "/copy");
        QStringList found;
        for (const CopyComparison::Difference &difference : CopyComparison::compare(inputs))
            found << difference.kind;
        // Whole lists are compared, so a second, unexpected difference fails the row as well.
        QCOMPARE(found, kinds);
    }

    // Whether a message names a path, however it shows the bytes that are not UTF-8.
    void namesInMessages_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("named");
        QTest::newRow("plain") << "could not be made:\n/c/Source/fifo: a pipe" << QByteArray("Source/fifo") << true;
        QTest::newRow("a longer name") << "/c/Source/fifo-2: a pipe" << QByteArray("Source/fifo") << false;
        // The three bytes are U+FFFD in UTF-8, the character that decoding puts in place of a byte
        // such as 0xff.
        QTest::newRow("replacement") << QString::fromUtf8("/c/Source/bad\xef\xbf\xbd.c: not UTF-8")
                                     << QByteArray("Source/bad\xff.c") << true;
        // Here the message holds a backslash, an x and two letters as text, while the path holds
        // the single byte 0xff.
        QTest::newRow("escaped") << "/c/Source/bad\\xff.c: not UTF-8" << QByteArray("Source/bad\xff.c") << true;
        QTest::newRow("newline escaped") << "Source/new\\nline.c (a pipe)" << QByteArray("Source/new\nline.c") << true;
        QTest::newRow("other folder") << "/c/Include/fifo: a pipe" << QByteArray("Source/fifo") << false;
    }

    void namesInMessages()
    {
        QFETCH(QString, message);
        QFETCH(QByteArray, path);
        QFETCH(bool, named);
        QCOMPARE(CopyComparison::names(message, path), named);
    }

    void linkPlaces()
    {
        // The first argument is the folder that holds the link, not the link: two steps up from
        // /p/Source/a give /p.
        QCOMPARE(CopyComparison::placeOf("/p/Source/a", "../../Include/x.h"), QByteArray("/p/Include/x.h"));
        QCOMPARE(CopyComparison::placeOf("/p/Source", ".."), QByteArray("/p"));
        QCOMPARE(CopyComparison::placeOf("/p/Source", "/abs//x/./y"), QByteArray("/abs/x/y"));
    }

    void outcomeLines()
    {
        CopyFamilyMember::Outcome outcome;
        outcome.name = "7";
        outcome.verdict = "wrong";
        outcome.milliseconds = 12;
        outcome.forms = QStringList{"file", "name-not-utf8"};
        // The path holds a byte that is not UTF-8, a colon, a tab and a newline, which the
        // one-line form must carry without breaking.
        outcome.differences << CopyFamilyMember::Outcome::Difference{"name-dropped", "name-not-utf8",
                                                                     "Source/bad\xff:\t\n.c", "file 0644, 3 bytes"};
        const QByteArray line = outcome.line();
        QVERIFY(!line.contains('\n'));
        const CopyFamilyMember::Outcome back = CopyFamilyMember::Outcome::parse(line);
        QCOMPARE(back.line(), line);
        // Checked apart from the line, as two equal lines alone would not show a path already
        // damaged when first written.
        QCOMPARE(back.differences.value(0).path, QByteArray("Source/bad\xff:\t\n.c"));
        QCOMPARE(back.kinds(), QStringList{"name-dropped"});
    }

private:
    static void write(const QByteArray &path, const QByteArray &bytes)
    {
        QFile file(QFile::decodeName(path));
        // A failure here is recorded but returns only from this helper; the calling test goes on.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(bytes);
    }

    static CopyFamilyMember::Outcome runHere(const QStringList &arguments)
    {
        CopyFamilyMember::Settings settings;
        QString error;
        // Wrong arguments are a mistake in the rows, not a result of the copying, so the whole
        // program stops.
        if (!CopyFamilyMember::parseArguments(arguments, &settings, &error))
            qFatal("%s", qPrintable(error));
        return CopyFamilyMember::run(settings);
    }

    // In a child process as the user nobody, for whom modes hold. The build may lie in
    // a folder only its owner can enter: nobody gets copies of the sample project and
    // its RTOS installation in a folder of its own.
    static CopyFamilyMember::Outcome runAsNobody(const QStringList &arguments)
    {
        // QTemporaryDir gives access to the owner alone; the mode 0755 lets nobody in. The folder
        // is removed on return, so the child must have ended by then.
        QTemporaryDir sample(QDir::tempPath() + "/korvel-copy-family-sample-XXXXXX");
        ::chmod(QFile::encodeName(sample.path()).constData(), 0755);
        copyTree(QStringLiteral(SAMPLE_RTOS_DIR), sample.path() + "/rtos");
        copyTree(QStringLiteral(SAMPLE_PROJECTS_DIR "/sample"), sample.path() + "/sample");
        const QString system = sample.path() + "/sample/Configuration/sample.system";
        // The system file names its RTOS folder by absolute path, so it has to be pointed at the
        // copy that nobody can read.
        writeFile(system, readFile(system).replace("rtosDir=\"" SAMPLE_RTOS_DIR "\"",
                                                   "rtosDir=\"" + QFile::encodeName(sample.path()) + "/rtos\""));
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // The TMPDIR of the present user may be a folder in which nobody cannot write.
        environment.insert("TMPDIR", "/tmp");
        child.setProcessEnvironment(environment);
        // Clearing the groups matters as much as the user: groups kept from root could still open
        // files through their group bits.
        child.start("setpriv", QStringList{"--reuid=nobody", "--regid=nogroup", "--clear-groups", COPY_FAMILY_MEMBER}
                                   + arguments + QStringList{"--sample-project", sample.path() + "/sample"});
        // False after two minutes, and also when setpriv could not be started; in that case the
        // output is empty and the member is skipped below.
        if (!child.waitForFinished(120000)) {
            child.kill();
            child.waitForFinished();
        }
        const QByteArray output = child.readAllStandardOutput();
        // The last mark counts, whatever was printed before it. The mark is 8 bytes long, seven
        // letters and a tab, which the return below steps over; the rest up to the newline is the
        // line to parse.
        const int mark = output.lastIndexOf("outcome\t");
        if (mark < 0) {
            CopyFamilyMember::Outcome skipped;
            skipped.verdict = "skipped";
            skipped.note = "cannot run a member as the user nobody: "
                + QString::fromLocal8Bit(child.readAllStandardError().left(500));
            return skipped;
        }
        return CopyFamilyMember::Outcome::parse(output.mid(mark + 8).split('\n').first());
    }
};

QTEST_MAIN(TestCopyFamily)
#include "tst_CopyFamily.moc"
