// The Output pane and the Error List: output appended at the end, error rows
// from the lines that name a file and a line, and a double click that opens the
// file at its line.
#include "BuildWindowFixture.h"
#include "workbench/BuildOutput.h"
#include "workbench/MainWindowFilePage.h"
#include "workbench/TabDockWidget.h"

#include <QApplication>
#include <QScrollBar>
#include <QStandardItemModel>
#include <QTableView>
#include <QTextBlock>
#include <QPlainTextEdit>
#include <QtTest>

class TestBuildOutput : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        m = std::make_unique<BuildWindowFixture>();
        QVERIFY(m->window->project());
    }
    void cleanup() { m.reset(); }

    // Output goes to the end of the pane, also when the user has put the cursor
    // elsewhere.
    void appendsAtTheEnd()
    {
        m->window->output("first\n");
        QTextCursor start(m->window->outputPane()->document());
        m->window->outputPane()->setTextCursor(start);
        m->window->output("second\nthird\n");
        QCOMPARE(m->pane(), QStringLiteral("first\nsecond\nthird\n"));
    }

    // A big piece of output is shown in turns, in order, the later output after
    // it; the pane keeps the last historyLines lines, the Error List every error.
    void bigOutputIsShownInTurns()
    {
        const int count = 5 * BuildOutput::historyLines / 2;
        QString big;
        for (int i = 0; i < count; ++i)
            big += QStringLiteral("Source/main.c:%1: error: e%1\n").arg(i + 1);
        m->window->output(big);
        QVERIFY(m->window->buildOutput()->hasPending());
        QVERIFY(m->window->errorModel()->rowCount() < count);
        m->window->output("Build succeeded\n");
        // The turns take seconds in the sanitizer build: wait as long as they take.
        QTRY_VERIFY_WITH_TIMEOUT(!m->window->buildOutput()->hasPending(), 600000);
        const QStringList lines = big.split('\n', Qt::SkipEmptyParts);
        QCOMPARE(m->pane(), lines.mid(count - BuildOutput::historyLines + 1).join('\n') + "\nBuild succeeded\n");
        QCOMPARE(m->window->outputPane()->document()->blockCount(), BuildOutput::historyLines + 1);
        QCOMPARE(m->window->errorModel()->rowCount(), count);
        QCOMPARE(m->window->errorModel()->index(count - 1, 0).data().toString(),
                 QStringLiteral("error: e%1").arg(count));
        // Clearing drops what still waits.
        m->window->output(big);
        m->window->buildOutput()->clearPane();
        QTest::qWait(50);
        QCOMPARE(m->pane(), QString());
    }

    // The pane keeps showing the end while the user has not scrolled away, and
    // again from the next build on.
    void followsTheEndUntilScrolledAway()
    {
        m->window->resize(900, 700);
        m->window->show();
        m->window->showDock(m->window->dock(MainWindow::OutputDock));
        QScrollBar *bar = m->window->outputPane()->verticalScrollBar();
        for (int i = 0; i < 200; ++i)
            m->window->output(QStringLiteral("line %1\n").arg(i));
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());
        bar->setValue(0);
        m->window->output("more\n");
        QCOMPARE(bar->value(), 0);
        // The next build's output is followed again.
        m->window->buildOutput()->clearPane();
        for (int i = 0; i < 200; ++i)
            m->window->output(QStringLiteral("line %1\n").arg(i));
        QVERIFY(bar->maximum() > 0);
        QCOMPARE(bar->value(), bar->maximum());
    }

    // A build whose output holds a line wider than the pane: while the user has
    // not scrolled away, the pane shows the last line once the build has ended,
    // also after the horizontal scroll bar has appeared and taken room from it.
    // Make pauses where a row says so, until the pane has shown the lines before;
    // there the user scrolls to the top, or to the top and back to the end.
    void followsTheEndWhateverTheWidths_data()
    {
        QTest::addColumn<QStringList>("lines");
        QTest::addColumn<bool>("scrollUp");
        QTest::addColumn<bool>("comeBack");
        QTest::addColumn<bool>("showsEnd");
        const QStringList wide{QString(400, QLatin1Char('w'))};
        const QStringList pause{"PAUSE"};
        QTest::newRow("wide line early") << shortLines(12) + wide + pause + shortLines(28) << false << false << true;
        QTest::newRow("wide line after 5") << shortLines(5) + wide + pause + shortLines(35) << false << false << true;
        QTest::newRow("wide line late") << shortLines(40) + wide + pause + shortLines(3) << false << false << true;
        QTest::newRow("wide line last") << shortLines(40) + wide << false << false << true;
        QTest::newRow("wide line beyond the history")
            << shortLines(12) + wide + pause + shortLines(BuildOutput::historyLines + 100) << false << false << true;
        QTest::newRow("scrolled up, then the wide line") << shortLines(30) + pause + shortLines(10) + wide << true
                                                         << false << false;
        QTest::newRow("wide line, then scrolled up") << shortLines(12) + wide + pause + shortLines(28) << true << false
                                                     << false;
        QTest::newRow("came back, then the wide line") << shortLines(30) + pause + shortLines(10) + wide << true
                                                       << true << true;
        QTest::newRow("wide line, then came back") << shortLines(12) + wide + pause + shortLines(28) << true << true
                                                   << true;
    }

    void followsTheEndWhateverTheWidths()
    {
        QFETCH(QStringList, lines);
        QFETCH(bool, scrollUp);
        QFETCH(bool, comeBack);
        QFETCH(bool, showsEnd);
        const QString printed = m->dir.path() + "/printed";
        QFile file(printed);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.write((lines.join('\n') + "\nLAST LINE\n").toUtf8());
        file.close();
        qputenv("FAKE_MAKE_PRINT", printed.toUtf8());
        m->holdMake();
        m->window->resize(900, 700);
        m->window->show();
        QPlainTextEdit *pane = m->window->outputPane();
        QScrollBar *bar = pane->verticalScrollBar();
        m->window->action(MainWindow::Build)->trigger();
        if (lines.contains("PAUSE")) {
            QTRY_VERIFY(m->pane().contains(lines.at(lines.indexOf("PAUSE") - 1) + '\n'));
            QTest::qWait(50);
            if (scrollUp)
                bar->triggerAction(QAbstractSlider::SliderToMinimum);
            if (comeBack)
                bar->triggerAction(QAbstractSlider::SliderToMaximum);
        }
        m->release();
        QVERIFY(m->waitForIdle());
        // The scroll bars settle on later turns of the event loop.
        QTest::qWait(100);
        QVERIFY(m->pane().contains("LAST LINE\n"));
        QVERIFY(m->pane().endsWith("Build succeeded\n"));
        QVERIFY(bar->maximum() > 0);
        const QTextCursor last(pane->document()->lastBlock().previous());
        const bool lastLineShown = pane->cursorRect(last).bottom() < pane->viewport()->height();
        QCOMPARE(lastLineShown, showsEnd);
        QCOMPARE(bar->value() == bar->maximum(), showsEnd);
        if (!showsEnd)
            QCOMPARE(bar->value(), 0);
    }

    void errorRows()
    {
        m->window->output("make[1]: Entering directory '/p/Output'\n"
                          "Source/main.c:12:5: error: x undeclared\n"
                          "Source/main.c:12: error: (Each undeclared identifier is reported only once\n"
                          "Source/main.c:12: error: for each function it appears in.)\n"
                          "Configuration/sample.system:0: error: node has no platform\n"
                          "ERROR: link toMonitor has no end\n"
                          "make: *** [all] Error 2\n");
        QStandardItemModel *model = m->window->errorModel();
        QCOMPARE(model->rowCount(), 2);
        QCOMPARE(model->index(0, 0).data().toString(), QStringLiteral("error: x undeclared"));
        QCOMPARE(model->index(0, 1).data().toString(), QStringLiteral("Source/main.c"));
        QCOMPARE(model->index(0, 2).data().toString(), QStringLiteral("12"));
        QCOMPARE(model->index(1, 1).data().toString(), QStringLiteral("Configuration/sample.system"));
        QCOMPARE(model->index(1, 2).data().toString(), QStringLiteral("0"));
        QAbstractItemModelTester tester(model, QAbstractItemModelTester::FailureReportingMode::QtTest);
    }

    // A double click on any column of a row opens the file at the start of its line.
    void doubleClickOpensTheFileAtItsLine_data()
    {
        QTest::addColumn<QString>("line");
        QTest::addColumn<int>("column");
        QTest::addColumn<int>("block");
        QTest::newRow("line 12") << "12" << 0 << 11;
        QTest::newRow("line 12, on its line number") << "12" << 2 << 11;
        QTest::newRow("line 1") << "1" << 1 << 0;
        QTest::newRow("line 0") << "0" << 0 << 0;
        QTest::newRow("beyond the end") << "999" << 0 << 19;
    }

    void doubleClickOpensTheFileAtItsLine()
    {
        QFETCH(QString, line);
        QFETCH(int, column);
        QFETCH(int, block);
        writeLines(m->folder + "/Source/lines.c");
        m->window->output(QStringLiteral("Source/lines.c:%1:5: error: here\n").arg(line));
        auto *page = qobject_cast<MainWindowFilePage *>(doubleClick(0, column));
        QVERIFY(page);
        QCOMPARE(page->fileName(), QFileInfo(m->folder + "/Source/lines.c").canonicalFilePath());
        QCOMPARE(m->window->currentPage(), page);
        const QTextCursor cursor = page->editor()->textCursor();
        QCOMPARE(cursor.blockNumber(), block);
        QCOMPARE(cursor.positionInBlock(), 0);
        QCOMPARE(QApplication::focusWidget(), page->editor());
    }

    // A file named by its absolute path opens as printed; a missing one opens nothing.
    void absoluteAndMissingFiles()
    {
        const QString outside = m->dir.path() + "/outside.c";
        writeLines(outside);
        m->window->output(QStringLiteral("%1:3: warning: there\nSource/gone.c:4: error: none\n").arg(outside));
        auto *page = qobject_cast<MainWindowFilePage *>(doubleClick(0, 0));
        QVERIFY(page);
        QCOMPARE(page->fileName(), QFileInfo(outside).canonicalFilePath());
        QCOMPARE(page->editor()->textCursor().blockNumber(), 2);
        QCOMPARE(doubleClick(1, 0), page);
    }

    // A relative file lies in the folder of the make that printed it.
    void fileRelativeToMakesFolder()
    {
        writeLines(m->folder + "/Source/lines.c");
        QVERIFY(QDir(m->folder).mkpath("Output/Gateway"));
        m->window->output(QStringLiteral("make[1]: Entering directory '%1/Output/Gateway'\n"
                                         "../../Source/lines.c:4:5: error: here\n")
                              .arg(m->folder));
        auto *page = qobject_cast<MainWindowFilePage *>(doubleClick(0, 0));
        QVERIFY(page);
        QCOMPARE(page->fileName(), QFileInfo(m->folder + "/Source/lines.c").canonicalFilePath());
        QCOMPARE(page->editor()->textCursor().blockNumber(), 3);
    }

    // Closing the project clears the pane and keeps the rows.
    void closingClearsThePaneOnly()
    {
        m->window->output("Source/main.c:1: error: x\n");
        QVERIFY(QMetaObject::invokeMethod(m->window.get(), "closeProject"));
        QCOMPARE(m->pane(), QString());
        QCOMPARE(m->window->errorModel()->rowCount(), 1);
    }

private:
    static QStringList shortLines(int count)
    {
        QStringList lines;
        for (int i = 1; i <= count; ++i)
            lines << QStringLiteral("short line %1").arg(i);
        return lines;
    }

    static void writeLines(const QString &path)
    {
        QFile file(path);
        QVERIFY(file.open(QIODevice::WriteOnly));
        for (int i = 1; i <= 20; ++i)
            file.write(QStringLiteral("line %1\n").arg(i).toUtf8().left(i == 20 ? 7 : 100));
    }

    MainWindowPage *doubleClick(int row, int column) { return doubleClickErrorRow(m->window.get(), row, column); }

    std::unique_ptr<BuildWindowFixture> m;
};

QTEST_MAIN(TestBuildOutput)
#include "tst_BuildOutput.moc"
