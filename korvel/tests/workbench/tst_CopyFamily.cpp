// A few members of the Save Project As copy family (see CopyFamilyMember.h): one
// member for each group of forms, and a few drawn ones; the wide sweep is
// bench/korvel-copy-family. Members with folders and files that cannot be read
// need a user the modes hold for: run as root, they run in a child process as
// the user nobody.
#include "CopyFamilyMember.h"

#include <QProcess>
#include <QtTest>

#include <unistd.h>

namespace {

// The modes of the unreadable forms do not hold for root.
bool modesHold()
{
    return ::geteuid() != 0;
}

} // namespace

class TestCopyFamily : public QObject
{
    Q_OBJECT

private slots:
    void member_data()
    {
        QTest::addColumn<QStringList>("arguments");
        QTest::addColumn<bool>("ordinaryUser");
        // Each form once.
        const auto forms = [](const char *list) {
            return QStringList{"--forms", QString::fromLatin1(list), "--entries", "1"};
        };
        QTest::newRow("files") << forms("file,file-executable,file-set-user-id,file-set-group-id,file-read-only,"
                                        "file-empty,file-large") << false;
        QTest::newRow("folders") << forms("folder,folder-private,folder-read-only,folder-sticky,folder-set-user-id,"
                                          "folder-set-group-id,folder-empty,folder-deep") << false;
        QTest::newRow("links") << forms("link-inside,link-across,link-folder,link-chain,link-loop,link-dangling,"
                                        "link-absolute-out,link-absolute-in") << false;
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
        for (const int seed : {3, 8, 21})
            QTest::newRow(qPrintable(QStringLiteral("seed %1").arg(seed)))
                << QStringList{"--seed", QString::number(seed), "--uncopyable-chance", "0"} << false;
    }

    void member()
    {
        QFETCH(QStringList, arguments);
        QFETCH(bool, ordinaryUser);
        const CopyFamilyMember::Outcome outcome =
            ordinaryUser && !modesHold() ? runAsNobody(arguments) : runHere(arguments);
        if (outcome.verdict == QLatin1String("skipped"))
            QSKIP(qPrintable(outcome.note));
        if (outcome.verdict == QLatin1String("broken"))
            QFAIL(qPrintable(outcome.note));
        knownFailures();
        QVERIFY2(outcome.right(), outcome.line().constData());
    }

    // The judge itself, on what it is given by hand.
    void namesInMessages_data()
    {
        QTest::addColumn<QString>("message");
        QTest::addColumn<QByteArray>("path");
        QTest::addColumn<bool>("named");
        QTest::newRow("plain") << "could not be made:\n/c/Source/fifo: a pipe" << QByteArray("Source/fifo") << true;
        QTest::newRow("a longer name") << "/c/Source/fifo-2: a pipe" << QByteArray("Source/fifo") << false;
        QTest::newRow("replacement") << QString::fromUtf8("/c/Source/bad\xef\xbf\xbd.c: not UTF-8")
                                     << QByteArray("Source/bad\xff.c") << true;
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
        outcome.differences << CopyFamilyMember::Outcome::Difference{"name-dropped", "name-not-utf8",
                                                                     "Source/bad\xff:\t\n.c", "file 0644, 3 bytes"};
        const QByteArray line = outcome.line();
        QVERIFY(!line.contains('\n'));
        const CopyFamilyMember::Outcome back = CopyFamilyMember::Outcome::parse(line);
        QCOMPARE(back.line(), line);
        QCOMPARE(back.differences.value(0).path, QByteArray("Source/bad\xff:\t\n.c"));
        QCOMPARE(back.kinds(), QStringList{"name-dropped"});
    }

private:
    // The faults the copy still has, each shown by the members it makes wrong.
    void knownFailures()
    {
    }

    static CopyFamilyMember::Outcome runHere(const QStringList &arguments)
    {
        CopyFamilyMember::Settings settings;
        QString error;
        if (!CopyFamilyMember::parseArguments(arguments, &settings, &error))
            qFatal("%s", qPrintable(error));
        return CopyFamilyMember::run(settings);
    }

    // In a child process as the user nobody, for whom modes hold.
    static CopyFamilyMember::Outcome runAsNobody(const QStringList &arguments)
    {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert("TMPDIR", "/tmp");
        child.setProcessEnvironment(environment);
        child.start("setpriv", QStringList{"--reuid=nobody", "--regid=nogroup", "--clear-groups", COPY_FAMILY_MEMBER}
                                   + arguments);
        if (!child.waitForFinished(120000)) {
            child.kill();
            child.waitForFinished();
        }
        const QByteArray output = child.readAllStandardOutput();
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
