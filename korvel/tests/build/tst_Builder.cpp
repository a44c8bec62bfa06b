// The build runner on a stand-in make: its command lines, what it passes on,
// its end texts and states, and Stop, which ends make with what it started.
#include "FakeMake.h"
#include "build/BuildProcess.h"
#include "build/Builder.h"
#include "project/PXProject.h"
#include "project/PXSettings.h"

#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

// Each test drives a Builder over m_project, collects its output texts through a lambda and
// watches its state signals with spies. The FAKE_MAKE_ environment variables tell the fake make
// how to behave, since a started process inherits them; what it was called with comes back through
// the log at m_log.
class TestBuilder : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls this before each data row as well as before each plain test, so settings, log
    // and environment start afresh for every row. The folder m_dir is shared by the whole run.
    void init()
    {
        QVERIFY(m_dir.isValid());
        m_make = writeFakeMake(m_dir.path());
        m_log = m_dir.path() + QStringLiteral("/calls");
        QFile::remove(m_log);
        PXSettings::instance()->clear();
        PXSettings::instance()->setMake(m_make);
        // The environment belongs to this process and outlasts a test: without this, an exit code
        // or a hold set by one test would act on the next.
        for (const char *name : {"FAKE_MAKE_EXIT", "FAKE_MAKE_SPLIT", "FAKE_MAKE_CHILD", "FAKE_MAKE_STUBBORN",
                                 "FAKE_MAKE_HOLD", "FAKE_MAKE_PRINT"})
            qunsetenv(name);
        qputenv("FAKE_MAKE_LOG", m_log.toUtf8());
        // The folder of this path is the one make is expected to report as entered in
        // commandLinesAndEndTexts().
        m_project.setSystemPath(m_dir.path() + QStringLiteral("/demo.tnx"));
    }

    void commandLinesAndEndTexts_data()
    {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("arguments");
        // A log entry closes each argument with a bar, so "-C|Output|run|" stands for the three
        // arguments -C, Output and run.
        QTest::newRow("build") << "build" << "all|";
        QTest::newRow("run") << "run" << "-C|Output|run|";
        QTest::newRow("clean") << "clean" << "clean|";
    }

    void commandLinesAndEndTexts()
    {
        QFETCH(QString, command);
        QFETCH(QString, arguments);
        Builder builder(&m_project);
        QStringList printed;
        connect(&builder, &Builder::output, [&printed](const QString &text) { printed << text; });
        QSignalSpy canBuild(&builder, &Builder::canBuild);
        if (command == QLatin1String("build"))
            builder.build();
        else if (command == QLatin1String("run"))
            builder.run();
        else
            builder.clean();
        // The start is reported before the call returns, without the event loop, so the spy has to
        // be in place before the command is given. The second signal comes with the end of make.
        QCOMPARE(canBuild.size(), 1);
        QCOMPARE(canBuild.first().first().toBool(), false);
        QVERIFY(canBuild.wait(10000));
        QCOMPARE(canBuild.last().first().toBool(), true);
        QCOMPARE(fakeMakeCalls(m_log), QStringList{arguments});
        // Whole lines, each channel on its own, then the end, in the project folder.
        QVERIFY(printed.contains(QStringLiteral("Source/main.c:3:5: error: x undeclared\n")));
        // Joined first, so the check holds whichever output signal carries the line.
        QVERIFY(printed.join(QString()).contains(QStringLiteral("make: Entering directory %1\n").arg(m_dir.path())));
        QCOMPARE(printed.last(), QStringLiteral("Build succeeded\n"));
    }

    void failingCommand()
    {
        qputenv("FAKE_MAKE_EXIT", "2");
        Builder builder(&m_project);
        QStringList printed;
        connect(&builder, &Builder::output, [&printed](const QString &text) { printed << text; });
        QSignalSpy canBuild(&builder, &Builder::canBuild);
        builder.build();
        QVERIFY(canBuild.wait(10000));
        // The end text repeats the whole command, the program's path from the settings included,
        // beside the exit code.
        QCOMPARE(printed.last(), QStringLiteral("Build failed, exit code: 2 command: %1 all\n").arg(m_make));
    }

    // The setting is split into a program and its arguments, quotes grouping; no
    // shell reads it.
    void makeSetting_data()
    {
        QTest::addColumn<QString>("setting");
        QTest::addColumn<QString>("end");
        QTest::addColumn<QStringList>("calls");
        // The quotes keep the blank inside the program path. The setting's own arguments go before
        // the target, which gives -j2, V=1, all.
        QTest::newRow("with arguments") << "\"@make\" -j2 V=1" << "Build succeeded\n" << QStringList{"-j2|V=1|all|"};
        QTest::newRow("no such program")
            << "/nonexistent/make" << "Failed to start: /nonexistent/make all (/nonexistent/make: No such file or directory)\n"
            << QStringList();
        QTest::newRow("not executable") << "@dir/plain" << "Failed to start: @dir/plain all (@dir/plain: Permission denied)\n"
                                        << QStringList();
        // With nothing in the setting the target becomes the first word, so "all" itself is taken
        // for the program. The two blanks in the text have the empty setting between them.
        QTest::newRow("empty") << "" << "Failed to start:  all (all: No such file or directory)\n" << QStringList();
        // Here @make stands without quotes, so it is split at the blank in "fake make": the
        // program looked for is @dir/fake, and the semicolon is just part of an argument.
        QTest::newRow("shell command separator")
            << "@make; touch @dir/pwned"
            << "Failed to start: @make; touch @dir/pwned all (@dir/fake: No such file or directory)\n" << QStringList();
        // The substitution is split at its blank into two plain arguments, which make receives as
        // they are; a shell would have run touch instead.
        QTest::newRow("shell substitution") << "\"@make\" $(touch @dir/pwned)" << "Build succeeded\n"
                                            << QStringList{"$(touch|@dir/pwned)|all|"};
    }

    void makeSetting()
    {
        QFETCH(QString, setting);
        QFETCH(QString, end);
        QFETCH(QStringList, calls);
        // A program path with a blank in it, quoted in the setting.
        const QString spaced = m_dir.path() + QStringLiteral("/fake make");
        QDir().mkpath(spaced);
        const QString make = writeFakeMake(spaced);
        QFile plain(m_dir.path() + QStringLiteral("/plain"));
        QVERIFY(plain.open(QIODevice::WriteOnly));
        plain.write("all: ; true\n");
        plain.close();
        // Takes the place of the make that init() had set. The placeholders are filled in here
        // because the data rows are written without knowing the temporary folder.
        PXSettings::instance()->setMake(QString(setting).replace("@make", make).replace("@dir", m_dir.path()));
        Builder builder(&m_project);
        QStringList printed;
        connect(&builder, &Builder::output, [&printed](const QString &text) { printed << text; });
        QSignalSpy canBuild(&builder, &Builder::canBuild);
        builder.build();
        // Waits for the count of two, start and end, and not for the next signal: a program that
        // cannot be started may have its end reported before build() returns, and wait() would
        // then miss it.
        QTRY_COMPARE_WITH_TIMEOUT(canBuild.size(), 2, 10000);
        QCOMPARE(printed.last(), QString(end).replace("@make", make).replace("@dir", m_dir.path()));
        QCOMPARE(fakeMakeCalls(m_log), QStringList(calls).replaceInStrings("@dir", m_dir.path()));
        // This file would be there only if something had run the touch in the setting.
        QVERIFY(!QFile::exists(m_dir.path() + QStringLiteral("/pwned")));
    }

    // Two commands queued while one runs are worked off in turn.
    void queuedCommandsRunInTurn()
    {
        Builder builder(&m_project);
        QStringList printed;
        connect(&builder, &Builder::output, [&printed](const QString &text) { printed << text; });
        builder.clean();
        // The event loop has not run since clean(), so the first command cannot have been seen to
        // end and this one has to queue.
        builder.build();
        QTRY_VERIFY_WITH_TIMEOUT(printed.contains(QStringLiteral("Build succeeded\n")), 10000);
        QCOMPARE(fakeMakeCalls(m_log), (QStringList{"clean|", "all|"}));
        // Success is told once for the whole queue. Both calls are already in the log when the
        // text is seen, so it does not come after the first command.
        QCOMPARE(printed.count(QStringLiteral("Build succeeded\n")), 1);
    }

    // A line that arrives in two chunks is passed on once, whole.
    void linesArriveWhole()
    {
        qputenv("FAKE_MAKE_SPLIT", "1");
        Builder builder(&m_project);
        QStringList printed;
        connect(&builder, &Builder::output, [&printed](const QString &text) { printed << text; });
        QSignalSpy canBuild(&builder, &Builder::canBuild);
        builder.build();
        QVERIFY(canBuild.wait(10000));
        // This includes the end text: whatever is passed on closes its line.
        for (const QString &text : qAsConst(printed))
            QVERIFY2(text.endsWith('\n'), qPrintable(text));
        // The line break in front shows that the split line also starts on its own line, not glued
        // to the text before it.
        QVERIFY(printed.join(QString()).contains(QStringLiteral("\nSource/main.c:12:5: error: split\n")));
    }

    // Run: Stop on while the program runs; Stop ends make and the child it
    // started, empties the queue and tells so.
    void stopEndsTheWholeGroup_data()
    {
        QTest::addColumn<bool>("stubborn");
        QTest::newRow("child ends when asked") << false;
        QTest::newRow("child ignores the request") << true;
    }

    void stopEndsTheWholeGroup()
    {
        QFETCH(bool, stubborn);
        // Has to come before run(), because make gets its environment when it is started.
        const QString childFile = makeStartAChild(stubborn);
        Builder builder(&m_project);
        QStringList printed;
        connect(&builder, &Builder::output, [&printed](const QString &text) { printed << text; });
        QSignalSpy canStop(&builder, &Builder::canStop);
        QSignalSpy canCancel(&builder, &Builder::canCancel);
        QSignalSpy canBuild(&builder, &Builder::canBuild);
        builder.run();
        QCOMPARE(canStop.size(), 1);
        QCOMPARE(canStop.first().first().toBool(), true);
        // A running program is ended through Stop, not Cancel, although both states belong to the
        // same builder and cancelBuild() does the stopping below.
        QCOMPARE(canCancel.last().first().toBool(), false);
        // The stop must not come before the child exists, or the test would pass without a child
        // to end.
        const qint64 child = waitForChildId(childFile);
        QVERIFY(child > 0);
        QVERIFY(processIsAlive(child));

        builder.cancelBuild();
        QVERIFY(canBuild.wait(10000));
        QCOMPARE(canBuild.last().first().toBool(), true);
        QCOMPARE(canStop.last().first().toBool(), false);
        QCOMPARE(printed.last(), QStringLiteral("Build stopped by the user, command: %1 -C Output run\n").arg(m_make));
        // The end is told once make is gone, which can be earlier than the end of the child: one
        // that ignores the request is given the grace time first, and three seconds are added to
        // that.
        QTRY_VERIFY_WITH_TIMEOUT(!processIsAlive(child), BuildProcess::graceMilliseconds + 3000);
    }

    // Stopped for a cause (its project closing), the command and what it
    // started have ended when stopNow returns, and the end names the cause.
    void stopNowEndsTheCommandAndTellsWhy()
    {
        const QString childFile = makeStartAChild(false);
        Builder builder(&m_project);
        QStringList printed;
        connect(&builder, &Builder::output, [&printed](const QString &text) { printed << text; });
        QVERIFY(!builder.isWorking());
        builder.build();
        QVERIFY(builder.isWorking());
        const qint64 child = waitForChildId(childFile);
        QVERIFY(child > 0);
        builder.stopNow(QStringLiteral("because the project was closed"));
        // No event loop runs between stopNow() and these checks, so the state and the end text
        // have to be in place when it returns.
        QVERIFY(!builder.isWorking());
        QCOMPARE(printed.last(),
                 QStringLiteral("Build stopped because the project was closed, command: %1 all\n").arg(m_make));
        QTRY_VERIFY_WITH_TIMEOUT(!processIsAlive(child), BuildProcess::graceMilliseconds + 3000);
        // Nothing running: nothing to tell.
        builder.stopNow(QStringLiteral("because the project was closed"));
        QCOMPARE(printed.filter(QStringLiteral("Build stopped")).size(), 1);
    }

    // Closing the project ends the command, and what it started, with the
    // runner; also a child that is left over after Stop and ignores it.
    void endingTheRunnerEndsTheGroup_data()
    {
        QTest::addColumn<bool>("stoppedFirst");
        QTest::newRow("while make runs") << false;
        QTest::newRow("after Stop, a stubborn child left") << true;
    }

    void endingTheRunnerEndsTheGroup()
    {
        QFETCH(bool, stoppedFirst);
        // The row that stops first needs the stubborn child: one that obeyed would be gone after
        // Stop and leave nothing for the builder's end to deal with.
        const QString childFile = makeStartAChild(stoppedFirst);
        qint64 child = 0;
        {
            // The block limits the builder's life, so in the first row nothing but its destructor
            // can end make and the child.
            Builder builder(&m_project);
            QSignalSpy canBuild(&builder, &Builder::canBuild);
            builder.build();
            child = waitForChildId(childFile);
            QVERIFY(child > 0);
            if (stoppedFirst) {
                builder.cancelBuild();
                QVERIFY(canBuild.wait(10000));
                // Make has ended and the child has not, so the destructor must still reach a child
                // whose parent is gone.
                QVERIFY(processIsAlive(child));
            }
        }
        // A flat second, where the Stop tests allow the grace time and three seconds more: the end
        // of the builder has to take effect sooner, even on a stubborn child.
        QTRY_VERIFY_WITH_TIMEOUT(!processIsAlive(child), 1000);
    }

    // Stop with nothing running empties the queue and tells nothing.
    void stopWhileIdle()
    {
        Builder builder(&m_project);
        QSignalSpy printed(&builder, &Builder::output);
        builder.cancelBuild();
        QCOMPARE(printed.size(), 0);
    }

private:
    // Lets the fake make start a child, stubborn or not, and wait for ever;
    // returns the file it writes the child's id to.
    QString makeStartAChild(bool stubborn)
    {
        const QString childFile = m_dir.path() + QStringLiteral("/child");
        // The path is the same for all tests, so an id left by an earlier row would be taken for
        // that of the new child.
        QFile::remove(childFile);
        qputenv("FAKE_MAKE_CHILD", childFile.toUtf8());
        // Nothing in these tests creates this path, so make is still running when a test stops it.
        qputenv("FAKE_MAKE_HOLD", (m_dir.path() + QStringLiteral("/never")).toUtf8());
        if (stubborn)
            qputenv("FAKE_MAKE_STUBBORN", "1");
        return childFile;
    }

    QTemporaryDir m_dir;
    QString m_make;
    QString m_log;
    PXProject m_project;
};

// No widgets are needed, but an event loop is: the process's signals and the waiting in the tests
// depend on it.
QTEST_GUILESS_MAIN(TestBuilder)
#include "tst_Builder.moc"
