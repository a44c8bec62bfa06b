/*
 * Tests the drivers against real widgets, processes and sockets. The dialog tests mostly block in
 * exec() and rely on the dismisser's timer firing inside that nested loop, so a dismisser that
 * failed would leave them hanging rather than failing a check. The leftover tests create
 * something, look for it in a snapshot, and in most cases remove it and look again.
 */
#include "windowdriver/DialogDismisser.h"
#include "windowdriver/Leftovers.h"
#include "windowdriver/RandomActionDriver.h"

#include <QApplication>
#include <QDialog>
#include <QInputDialog>
#include <QMainWindow>
#include <QMenu>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QTcpServer>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// A dialog that will not be closed, as one an operation holds open would be.
class ClingingDialog : public QDialog
{
public:
    // Together the four overrides defeat each way of dismissal: reject() and keys do nothing,
    // close events are ignored, and with no buttons to click the button way falls back to close().
    void reject() override {}
    void done(int) override {}

protected:
    void closeEvent(QCloseEvent* event) override { event->ignore(); }
    void keyPressEvent(QKeyEvent*) override {}
};

} // namespace

class WindowDriverTests : public QObject
{
    Q_OBJECT
private slots:
    void sameSeedDrawsSameRun();
    void runStopsWhenToldAndGoesOnInParts();
    void dismissesEveryKindOfDialogEveryWay_data();
    void dismissesEveryKindOfDialogEveryWay();
    void dismissesBoxOpenedByDismissal();
    void namesDialogThatWillNotClose();
    void answerThatDestroysItsPopup();
    void tellsLeftovers();
    void tellsOpenTcpSockets();
};

void WindowDriverTests::sameSeedDrawsSameRun()
{
    // Each action adds one letter, so the string is the sequence drawn.
    auto runOf = [](quint64 seed) {
        RandomActionDriver driver(seed);
        QString drawn;
        driver.addAction("a", 1, [&] { drawn += 'a'; });
        driver.addAction("b", 3, [&] { drawn += 'b'; });
        // addAction() drops a weight of 0, so this neither runs nor changes the draws of the
        // others.
        driver.addAction("never", 0, [&] { drawn += 'x'; });
        driver.run(200);
        return drawn;
    };
    const QString first = runOf(7);
    QCOMPARE(first.size(), 200);
    QCOMPARE(runOf(7), first);
    QVERIFY(runOf(8) != first);
    QVERIFY(!first.contains('x'));
    // Weight 3 against 1: "b" is drawn about three times as often.
    QVERIFY(first.count('b') > 2 * first.count('a'));
}

void WindowDriverTests::runStopsWhenToldAndGoesOnInParts()
{
    RandomActionDriver driver(11);
    int count = 0;
    QStringList sunk;
    driver.setLogSink([&](const QString& line) { sunk << line; });
    driver.addAction("count", 1, [&] { ++count; });
    // The condition is asked after each action, so the fourth still counts.
    driver.run(10, [&] { return count == 4; });
    QCOMPARE(count, 4);
    QCOMPARE(driver.actionsRun(), 4);
    // A note takes no number: the next action is 4, not 5.
    driver.note("between");
    driver.run(2);
    QCOMPARE(driver.actionsRun(), 6);
    // The second part numbers on from the first, and the sink saw every line as written.
    QCOMPARE(driver.log(), (QStringList{"0: count", "1: count", "2: count", "3: count", "    between", "4: count",
                                        "5: count"}));
    QCOMPARE(sunk, driver.log());
}

void WindowDriverTests::dismissesEveryKindOfDialogEveryWay_data()
{
    QTest::addColumn<int>("way");
    QTest::addColumn<QString>("kind");
    // Relies on AnyButton being the last enumerator. Three kinds by five ways make 15 rows.
    for (int way = 0; way <= static_cast<int>(DialogDismisser::Way::AnyButton); ++way) {
        for (const char* kind : {"question", "input", "plain"})
            QTest::addRow("%s way %d", kind, way) << way << QString::fromLatin1(kind);
    }
}

void WindowDriverTests::dismissesEveryKindOfDialogEveryWay()
{
    QFETCH(int, way);
    QFETCH(QString, kind);
    QMainWindow window;
    window.show();
    DialogDismisser dismisser(1);
    // With a single way to draw from, each try before the rejecting one uses it.
    dismisser.setWays({static_cast<DialogDismisser::Way>(way)});
    if (kind == "question") {
        QMessageBox::question(&window, "Question", "Go on?", QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel);
    } else if (kind == "input") {
        QInputDialog::getText(&window, "Name", "Name:");
    } else {
        // This dialog has no buttons. Return leaves it open for six tries until the seventh
        // rejects it; the button way finds none and closes it.
        QDialog dialog(&window);
        dialog.setWindowTitle("Plain");
        dialog.exec();
    }
    QVERIFY(dismisser.dismissed() >= 1);
    QVERIFY(dismisser.stubborn().isEmpty());
}

void WindowDriverTests::dismissesBoxOpenedByDismissal()
{
    QMainWindow window;
    window.show();
    DialogDismisser dismisser(3);
    QDialog outer(&window);
    outer.setWindowTitle("Outer");
    bool innerShown = false;
    // The handler runs inside the dismissal of the outer dialog, and the warning blocks there in
    // its own loop. It closes only because the dismisser goes on polling during a dismissal.
    connect(&outer, &QDialog::finished, [&] {
        innerShown = true;
        QMessageBox::warning(&window, "Inner", "Something failed.");
    });
    outer.exec();
    QVERIFY(innerShown);
    // A try may leave a dialog open (Return on one without a default button): it is tried again.
    QVERIFY(dismisser.dismissed() >= 2);
    QVERIFY(!QApplication::activeModalWidget());
    QVERIFY(dismisser.stubborn().isEmpty());
}

void WindowDriverTests::namesDialogThatWillNotClose()
{
    QMainWindow window;
    window.show();
    DialogDismisser dismisser(5);
    ClingingDialog clinging;
    clinging.setWindowTitle("Waiting");
    clinging.setModal(true);
    clinging.show();
    // The name appears on the eighth call for this dialog, after six drawn tries and one reject.
    // show() does not block, so the event loop runs in this wait.
    QTRY_VERIFY_WITH_TIMEOUT(!dismisser.stubborn().isEmpty(), 5000);
    QVERIFY(dismisser.stubborn().first().contains("Waiting"));
    // hide() sends no close event, which the dialog would ignore.
    clinging.hide();
}

// An answer may end in more than the dialog: the popup it was asked about is
// gone when it returns, and nothing more is done to it.
void WindowDriverTests::answerThatDestroysItsPopup()
{
    QMainWindow window;
    window.show();
    DialogDismisser dismisser(9);
    // On the heap, since the answerer deletes it; the QPointer tells when that has happened.
    QPointer<QMenu> menu = new QMenu;
    menu->addAction("Entry");
    // Returning false makes dismiss() go on to its check that the widget still exists; true would
    // end the dismissal before it.
    dismisser.setAnswerer([](QWidget* dialog) {
        delete dialog;
        return false;
    });
    menu->popup(QPoint(10, 10));
    QTRY_VERIFY(menu.isNull());
    QVERIFY(!QApplication::activePopupWidget());
    QVERIFY(dismisser.stubborn().isEmpty());
}

void WindowDriverTests::tellsLeftovers()
{
    QTemporaryDir folder;
    QVERIFY(folder.isValid());
    const QSet<QString> before = Leftovers::entriesUnder(folder.path());
    QFile made(folder.filePath("made.tmp"));
    QVERIFY(made.open(QIODevice::WriteOnly));
    made.close();
    // The path is relative to the folder, so the name alone is expected.
    QCOMPARE(Leftovers::newEntries(folder.path(), before), QStringList{"made.tmp"});

    QProcess sleeper;
    sleeper.start("sleep", {"30"});
    QVERIFY(sleeper.waitForStarted());
    QVERIFY(Leftovers::childProcesses().contains(sleeper.processId()));
    sleeper.kill();
    // Waiting also reaps the child; until then the ended process would keep its entry in /proc
    // with this process as parent.
    sleeper.waitForFinished();
    QVERIFY(!Leftovers::childProcesses().contains(sleeper.processId()));

    QWidget shown;
    shown.setWindowTitle("Left open");
    shown.show();
    QVERIFY(Leftovers::visibleWindows().join(' ').contains("Left open"));
    // With the only visible window excepted nothing may remain, so windows of earlier tests must
    // be gone too.
    QVERIFY(Leftovers::visibleWindows({&shown}).isEmpty());
}

void WindowDriverTests::tellsOpenTcpSockets()
{
    // Filters by port, so other sockets the process may hold do not disturb the comparison, and
    // sorts because the order of the tables is not fixed.
    auto onPort = [](quint16 port) {
        QStringList open;
        for (const Leftovers::TcpSocket& socket : Leftovers::tcpSockets()) {
            if (socket.localPort == port || socket.remotePort == port)
                open.append(socket.describe());
        }
        open.sort();
        return open;
    };
    // Held by pointer so that it can be destroyed in the middle of the test.
    auto server = std::make_unique<QTcpServer>();
    // Port 0 lets the system choose a free one.
    QVERIFY(server->listen(QHostAddress::LocalHost, 0));
    const quint16 port = server->serverPort();
    QCOMPARE(onPort(port), QStringList{QStringLiteral("listening on %1").arg(port)});

    QTcpSocket client;
    client.connectToHost(QHostAddress::LocalHost, port);
    QVERIFY(client.waitForConnected(5000));
    // Accepting gives the server's end a descriptor in this process, without which it would not be
    // found.
    QVERIFY(server->waitForNewConnection(5000));
    QTcpSocket* accepted = server->nextPendingConnection();
    QVERIFY(accepted);
    const quint16 clientPort = client.localPort();
    // Both ends belong to this process, so the one connection is listed twice, with its ports
    // swapped, next to the listening socket.
    QStringList open{QStringLiteral("connected from %1 to %2").arg(clientPort).arg(port),
                     QStringLiteral("connected from %1 to %2").arg(port).arg(clientPort),
                     QStringLiteral("listening on %1").arg(port)};
    open.sort();
    QCOMPARE(onPort(port), open);

    server.reset(); // closes the accepted socket with it
    client.abort();
    // The kernel may keep a closed connection in its table for a while, but no descriptor here
    // leads to it any more, so it is not counted.
    QCOMPARE(onPort(port), QStringList());
}

QTEST_MAIN(WindowDriverTests)
#include "WindowDriverTests.moc"
