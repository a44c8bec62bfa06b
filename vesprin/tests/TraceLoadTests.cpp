// Loading trace files while the window goes on: the progress of a batch, cancelling it
// with traces already open, refusals that name their file, one clock-alignment box for
// the nodes of a batch, and a window left quiet once a load has ended.
#include "FileMessage.h"
#include "LoadWaiting.h"
#include "PixmapThreadWatch.h"
#include "PromptRecorder.h"
#include "TraceTestSupport.h"
#include "model/Node.h"
#include "model/Project.h"
#include "model/Tracer.h"
#include "resources/VesprinResources.h"
#include "widgets/NodeViewWindow.h"
#include "widgets/RecentList.h"
#include "widgets/TraceLoad.h"
#include "widgets/TracerWindow.h"
#include "widgets/view/ViewRoot.h"

#include <QDeadlineTimer>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QSettings>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QTreeWidgetItem>
#include <QtTest>

#include <memory>

namespace {

QString fixture(const QString& path)
{
    return QString(FIXTURES_DIR "/traces/") + path;
}

// The events that wake the GUI thread of a window nobody works in: timers and paints.
class WakeUpRecorder : public QObject
{
public:
    WakeUpRecorder() { qApp->installEventFilter(this); }
    QStringList wakeUps;

    // True once the thread has gone the quiet time without a wake-up, before the deadline.
    bool waitForQuiet(int quietMs, int deadlineMs)
    {
        QElapsedTimer sinceWakeUp;
        sinceWakeUp.start();
        int seen = wakeUps.size();
        for (QDeadlineTimer deadline(deadlineMs); !deadline.hasExpired(); QTest::qWait(10)) {
            if (wakeUps.size() != seen) {
                seen = wakeUps.size();
                sinceWakeUp.restart();
            } else if (sinceWakeUp.elapsed() >= quietMs) {
                return true;
            }
        }
        return false;
    }

protected:
    bool eventFilter(QObject* receiver, QEvent* event) override
    {
        if (event->type() == QEvent::Timer || event->type() == QEvent::Paint || event->type() == QEvent::UpdateRequest)
            wakeUps << QString("%1 of %2").arg(event->type()).arg(receiver->metaObject()->className());
        return false;
    }
};

qint64 sizeOf(const QStringList& paths)
{
    qint64 total = 0;
    for (const QString& path : paths)
        total += QFileInfo(path).size();
    return total;
}

} // namespace

class TraceLoadTests : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();
    void progressReachesTheBatchSize();
    void cancelLeavesTheOpenTraces();
    void refusalsNameTheirFiles();
    void timeJumpIsToldWhenTheNodeJoins();
    void batchBringsOneAlignmentBox();
    void readsLeavePixmapsToTheGuiThread();
    void endedLoadLeavesTheWindowQuiet_data();
    void endedLoadLeavesTheWindowQuiet();

private:
    int openNodes() const
    {
        int count = 0;
        for (const auto& project : tracer->projects())
            count += project->nodes.size();
        return count;
    }

    PromptRecorder prompt;
    std::unique_ptr<Tracer> tracer;
    std::unique_ptr<TracerWindow> window;
};

void TraceLoadTests::initTestCase()
{
    initVesprinResources();
}

void TraceLoadTests::init()
{
    QSettings("Morvane", "Vesprin").clear();
    prompt = PromptRecorder();
    tracer = std::make_unique<Tracer>(prompt);
    tracer->buildTables();
    window = std::make_unique<TracerWindow>(*tracer, prompt, nullptr);
}

void TraceLoadTests::cleanup()
{
    window.reset();
    tracer.reset();
}

void TraceLoadTests::progressReachesTheBatchSize()
{
    const QStringList paths{fixture("sample/node1.trace"), fixture("sample/node2.trace")};
    QSignalSpy progress(&window->traceLoad(), &TraceLoad::progress);
    QSignalSpy started(&window->traceLoad(), &TraceLoad::started);
    window->openTracefiles(paths, FROM_TRACER);
    QCOMPARE(started.size(), 1);
    QVERIFY(window->traceLoad().isLoading());
    QVERIFY(loadsFinish(*window));
    QVERIFY(!progress.isEmpty());
    qint64 before = 0;
    for (const QList<QVariant>& report : progress) {
        QVERIFY(report.at(0).toLongLong() >= before);
        before = report.at(0).toLongLong();
        QCOMPARE(report.at(1).toLongLong(), sizeOf(paths));
    }
    QCOMPARE(before, sizeOf(paths));
    QCOMPARE(progress.last().at(2).toString(), QString("node2.trace"));
    QCOMPARE(openNodes(), 2);
}

// Cancelled as soon as it starts, the batch adds nothing: the trace open before stays,
// and the tree, the views and the recent lists are as they were.
void TraceLoadTests::cancelLeavesTheOpenTraces()
{
    window->openNodeTracefile(fixture("other/node1.trace"), FROM_TRACER);
    QCOMPARE(openNodes(), 1);
    const QStringList recentBefore = window->recentNodes().texts();
    connect(&window->traceLoad(), &TraceLoad::progress, &window->traceLoad(), &TraceLoad::cancel);
    QSignalSpy added(&window->traceLoad(), &TraceLoad::nodesAdded);
    window->openTracefiles({fixture("sample/node1.trace"), fixture("sample/node2.trace")}, FROM_TRACER);
    QVERIFY(loadsFinish(*window));
    QVERIFY(added.isEmpty());
    QCOMPARE(openNodes(), 1);
    QCOMPARE(tracer->projects().size(), 1);
    QCOMPARE(window->projectsRoot()->childCount(), 1);
    QCOMPARE(window->nodeViews().size(), 1);
    QCOMPARE(window->recentNodes().texts(), recentBefore);
    QVERIFY(prompt.warnings.isEmpty());
    // The same files load in full afterwards.
    disconnect(&window->traceLoad(), &TraceLoad::progress, &window->traceLoad(), &TraceLoad::cancel);
    window->openTracefiles({fixture("sample/node1.trace"), fixture("sample/node2.trace")}, FROM_TRACER);
    QVERIFY(loadsFinish(*window));
    QCOMPARE(openNodes(), 3);
}

// Of files opened together, the refused ones are named, in the order of the files; the
// others open.
void TraceLoadTests::refusalsNameTheirFiles()
{
    window->openTracefiles({fixture("clash/broken.trace"), fixture("sample/node1.trace"),
                            fixture("sample/absent.trace")},
                           FROM_CMDLINE);
    QVERIFY(loadsFinish(*window));
    QCOMPARE(prompt.warnings,
             (QStringList{aboutFile("Tracefile 'broken.trace' cannot be read:\nNo <hubs> tag found. Parsing stopped.\n"
                                    "Line: 4, column: 30",
                                    fixture("clash/broken.trace")),
                          aboutFile("Tracefile 'absent.trace' does not exist.", fixture("sample/absent.trace"))}));
    QCOMPARE(openNodes(), 1);
    QCOMPARE(tracer->projects().size(), 1);
}

// Three nodes of one project opened together: one view, one box for its three pairs.
// A node read on the worker thread whose times go back opens, and the user learns where.
void TraceLoadTests::timeJumpIsToldWhenTheNodeJoins()
{
    QTemporaryDir folder;
    const QString path = folder.filePath("glitch.trace");
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    file.write(glitchedTrace(11000));
    file.close();
    window->openTracefiles({path}, FROM_TRACER);
    QVERIFY(loadsFinish(*window));
    QCOMPARE(openNodes(), 1);
    QCOMPARE(prompt.warnings.size(), 1);
    QVERIFY2(prompt.warnings.first().startsWith(QString("The times in tracefile 'glitch.trace' jump back at line %1:")
                                                     .arg(glitchedTraceFirstEventLine)),
             qPrintable(prompt.warnings.first()));
    QVERIFY(prompt.warnings.first().endsWith("\nFile: " + QDir::toNativeSeparators(path)));
}

void TraceLoadTests::batchBringsOneAlignmentBox()
{
    window->openTracefiles({fixture("sample/node1.trace"), fixture("sample/node2.trace"),
                            fixture("sample/node3.trace")},
                           FROM_CMDLINE);
    QVERIFY(loadsFinish(*window));
    QCOMPARE(window->nodeViews().size(), 1);
    QCOMPARE(window->nodeViews().first()->root()->childCount(), 3);
    QCOMPARE(prompt.informations.size(), 1);
    QCOMPARE(prompt.informations.first().first, QString(ViewRoot::syncInfoTitle));
    QCOMPARE(prompt.informations.first().second.count("calc displacement"), 3);
}

// The worker thread reads nodes with their declared services, and drops a node whose
// file breaks off after its services, without making, copying or destroying a pixmap:
// the services' icons come from the service table on the GUI thread.
void TraceLoadTests::readsLeavePixmapsToTheGuiThread()
{
    QTemporaryDir folder;
    QFile whole(fixture("sample/node1.trace"));
    QVERIFY(whole.open(QIODevice::ReadOnly));
    const QByteArray text = whole.readAll();
    const QString cut = folder.filePath("cut.trace");
    QFile broken(cut);
    QVERIFY(broken.open(QIODevice::WriteOnly));
    broken.write(text.left(text.indexOf("<events>")));
    broken.close();
    PixmapThreadWatch::reset();
    window->openTracefiles({fixture("sample/node1.trace"), fixture("sample/node2.trace"), cut}, FROM_TRACER);
    QVERIFY(loadsFinish(*window));
    QCOMPARE(openNodes(), 2);
    QCOMPARE(prompt.warnings.size(), 1);
    QVERIFY2(prompt.warnings.first().startsWith("Tracefile 'cut.trace' cannot be read"),
             qPrintable(prompt.warnings.first()));
    QCOMPARE(PixmapThreadWatch::offGuiThreadUses(), 0);
}

void TraceLoadTests::endedLoadLeavesTheWindowQuiet_data()
{
    QTest::addColumn<bool>("cancelled");
    QTest::newRow("read in full") << false;
    QTest::newRow("cancelled") << true;
}

// Once a load has ended, read in full or cancelled, the shown window soon takes no more
// timer events and paints nothing while nobody works in it (the views' layout ends with
// timers that fire once): an idle viewer costs no processor time.
void TraceLoadTests::endedLoadLeavesTheWindowQuiet()
{
    QFETCH(bool, cancelled);
    window->show();
    QVERIFY(QTest::qWaitForWindowExposed(window.get()));
    if (cancelled)
        connect(&window->traceLoad(), &TraceLoad::progress, &window->traceLoad(), &TraceLoad::cancel);
    window->openTracefiles({fixture("sample/node1.trace"), fixture("sample/node2.trace")}, FROM_TRACER);
    QVERIFY(loadsFinish(*window));
    QCOMPARE(openNodes(), cancelled ? 0 : 2);
    WakeUpRecorder recorder;
    QVERIFY2(recorder.waitForQuiet(10 * TraceLoad::progressIntervalMs, 10000), qPrintable(recorder.wakeUps.join(", ")));
}

QTEST_MAIN(TraceLoadTests)
#include "TraceLoadTests.moc"
