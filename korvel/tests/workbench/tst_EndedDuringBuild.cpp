// A designer ended during a build ends the build first: SIGTERM (a logout, a
// kill), SIGINT (Ctrl+C) and SIGHUP (the terminal gone) stop the build's process
// group as Stop does, and so does quitting through the application, as at a
// logout. Once the designer has gone no process of the build remains, and
// nothing more is written into the project's Output folder.
#include "BackgroundProgram.h"
#include "WorkbenchTestSupport.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <functional>
#include <memory>

namespace {

// A make whose build never ends by itself: two children each write a line into
// Output/ every few milliseconds, the second deaf to the request to end when
// $STUBBORN is set. It writes its id and theirs into $BUILD_LOG/pids, then
// marks $BUILD_LOG/started.
const char endlessMake[] = R"(#!/bin/sh
mkdir -p Output
( while :; do echo line >> Output/first.log; sleep 0.005; done ) &
echo $! >> "$BUILD_LOG/pids"
if [ -n "$STUBBORN" ]; then ignore="trap '' TERM;"; else ignore=; fi
sh -c "$ignore"' while :; do echo line >> Output/second.log; sleep 0.005; done' &
echo $! >> "$BUILD_LOG/pids"
echo $$ >> "$BUILD_LOG/pids"
: > "$BUILD_LOG/started"
wait
)";

// The processes that live (zombies aside) in the process group.
QStringList livingMembersOf(qint64 group)
{
    QStringList members;
    QDirIterator processes(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (processes.hasNext()) {
        const QString folder = processes.next();
        QFile stat(folder + QStringLiteral("/stat"));
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        const QByteArray line = stat.readAll();
        // pid (name) state ppid pgrp ...
        const QList<QByteArray> fields = line.mid(line.lastIndexOf(')') + 2).split(' ');
        if (fields.size() > 2 && fields.at(0) != "Z" && fields.at(2).toLongLong() == group)
            members << QString::fromLatin1(line.left(line.lastIndexOf(')') + 1));
    }
    return members;
}

// Every file of the folder with its size.
QMap<QString, qint64> sizesIn(const QString &folder)
{
    QMap<QString, qint64> sizes;
    QDirIterator files(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (files.hasNext()) {
        files.next();
        sizes.insert(files.filePath(), files.fileInfo().size());
    }
    return sizes;
}

bool waitFor(const QString &path, int milliseconds)
{
    QElapsedTimer timer;
    timer.start();
    while (!QFileInfo::exists(path)) {
        if (timer.elapsed() > milliseconds)
            return false;
        QThread::msleep(10);
    }
    return true;
}

} // namespace

class TestEndedDuringBuild : public QObject
{
    Q_OBJECT

private slots:
    void theBuildEndsWithTheDesigner_data()
    {
        QTest::addColumn<int>("signalNumber");
        QTest::addColumn<bool>("stubborn");
        QTest::newRow("SIGTERM, a child deaf to it") << int(SIGTERM) << true;
        QTest::newRow("SIGINT") << int(SIGINT) << false;
        QTest::newRow("SIGHUP") << int(SIGHUP) << false;
        QTest::newRow("quit, as at a logout") << 0 << false;
    }

    void theBuildEndsWithTheDesigner()
    {
        QFETCH(int, signalNumber);
        QFETCH(bool, stubborn);
        QTemporaryDir dir;
        const QString project = copySampleProject(dir);
        const QString folder = QFileInfo(project).absolutePath();
        const QString make = dir.filePath("make");
        QFile script(make);
        QVERIFY(script.open(QIODevice::WriteOnly));
        script.write(endlessMake);
        script.close();
        QVERIFY(script.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner));
        const QString quit = dir.filePath("quit");
        std::vector<std::string> arguments{project.toStdString(), make.toStdString()};
        if (signalNumber == 0)
            arguments.push_back(quit.toStdString());
        std::vector<std::string> environment{"BUILD_LOG=" + dir.path().toStdString()};
        if (stubborn)
            environment.push_back("STUBBORN=1");
        BackgroundProgram designer(BUILDING_DESIGNER, arguments, folder.toStdString(), environment);
        QVERIFY2(waitFor(dir.filePath("started"), 60000), designer.err().c_str());
        const QList<QByteArray> pids = readAll(dir.filePath("pids")).trimmed().split('\n');
        QCOMPARE(pids.size(), 3);
        const qint64 group = pids.last().toLongLong();
        // What a failure leaves running goes with the test.
        const std::unique_ptr<void, std::function<void(void *)>> leftOver(this, [group](void *) {
            if (group > 0)
                ::kill(-pid_t(group), SIGKILL);
        });
        // The children are writing.
        QVERIFY(waitFor(folder + "/Output/second.log", 10000));
        QVERIFY(!livingMembersOf(group).isEmpty());

        if (signalNumber == 0)
            QVERIFY(QFile(quit).open(QIODevice::WriteOnly));
        else
            designer.signal(signalNumber);
        designer.wait();
        const QMap<QString, qint64> written = sizesIn(folder + "/Output");
        if (signalNumber == 0)
            QVERIFY2(designer.exitCode() == 0, designer.err().c_str());
        else
            QCOMPARE(designer.endSignal(), signalNumber);
        // The designer has sent every member SIGKILL before it ended; on a busy machine the
        // kernel may take a moment to finish one off.
        QTRY_COMPARE_WITH_TIMEOUT(livingMembersOf(group), QStringList(), 2000);
        QTest::qWait(100);
        QCOMPARE(sizesIn(folder + "/Output"), written);
    }

private:
    static QByteArray readAll(const QString &path)
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
    }
};

QTEST_GUILESS_MAIN(TestEndedDuringBuild)
#include "tst_EndedDuringBuild.moc"
