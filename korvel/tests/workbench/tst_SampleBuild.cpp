// The sample project built through the main window's runner with the real make,
// the installation's generator, the generated Makefiles and the host compiler,
// in a project folder whose path holds a blank.
#include "BuildWindowFixture.h"
#include "workbench/BuildOutput.h"
#include "workbench/MainWindowFilePage.h"

#include <QAction>
#include <QApplication>
#include <QPlainTextEdit>
#include <QStandardItemModel>
#include <QStandardPaths>
#include <QTableView>
#include <QtTest>

class TestSampleBuild : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        const QString make = QStandardPaths::findExecutable("make");
        QVERIFY2(!make.isEmpty(), "make is not installed");
        clearSettings();
        PXSettings::instance()->setMake(make);
        m_dir = std::make_unique<QTemporaryDir>();
        m_folder = m_dir->path() + "/my projects/sample";
        copyTree(QStringLiteral(SAMPLE_PROJECTS_DIR "/sample"), m_folder);
        m_prompt = std::make_unique<PromptRecorder>();
        m_window = std::make_unique<MainWindow>();
        QVERIFY(QMetaObject::invokeMethod(m_window.get(), "openProject", Q_ARG(QString, m_folder + "/sample.tnx")));
        QVERIFY(m_window->project());
    }

    void cleanup()
    {
        m_window.reset();
        QVERIFY(m_prompt->calls.isEmpty());
        m_prompt.reset();
        m_dir.reset();
    }

    // The nodes' sources are compiled, without a warning, and no row is listed.
    void cleanBuildSucceeds()
    {
        const QString output = build(MainWindow::Build);
        QVERIFY2(output.endsWith("Build succeeded\n"), qPrintable(output.right(3000)));
        QVERIFY(QFileInfo::exists(m_folder + "/Output/Makefile"));
        QVERIFY(QFileInfo::exists(m_folder + "/Output/include/L1_nodes_data.h"));
        QVERIFY(QFileInfo::exists(m_folder + "/Output/Board/nodes/Board_ngs_cpu1/Build/Source/Board/controller.o"));
        QVERIFY(QFileInfo::exists(m_folder + "/Output/Gateway/Build/Source/Gateway/dispatcher.o"));
        QVERIFY2(!output.contains("warning"), qPrintable(output));
        QCOMPARE(m_window->errorModel()->rowCount(), 0);
    }

    // Run, after a build, says in one line that there is no kernel, and succeeds.
    void runSaysThereIsNoKernel()
    {
        build(MainWindow::Build);
        const QString output = build(MainWindow::Run);
        QVERIFY2(output.contains("\nRun: the sample installation has no kernel to run the nodes on.\n"),
                 qPrintable(output));
        QVERIFY2(output.endsWith("Build succeeded\n"), qPrintable(output));
    }

    // A mistake in a body's source fails the build; its rows name the source and
    // the line as gcc printed them, and a double click opens that line.
    void errorsInASource_data()
    {
        QTest::addColumn<QString>("from");
        QTest::addColumn<QString>("to");
        QTest::addColumn<int>("line");
        QTest::newRow("missing semicolon") << "return sample / 2;" << "return sample / 2" << 6;
        QTest::newRow("wrong type") << "(void)arguments;" << "arguments = 1.5;" << 12;
    }

    void errorsInASource()
    {
        QFETCH(QString, from);
        QFETCH(QString, to);
        QFETCH(int, line);
        const QString source = m_folder + "/Source/Board/controller.c";
        QFile file(source);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString text = QString::fromUtf8(file.readAll());
        file.close();
        QVERIFY(text.contains(from));
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write(QString(text).replace(from, to).toUtf8());
        file.close();

        const QString output = build(MainWindow::Build);
        QVERIFY2(output.contains("Build failed, exit code: 2 command: "), qPrintable(output.right(3000)));
        QStandardItemModel *rows = m_window->errorModel();
        int row = 0;
        while (row < rows->rowCount() && !rows->index(row, 0).data().toString().startsWith("error: "))
            ++row;
        QVERIFY2(row < rows->rowCount(), qPrintable(output));
        const QString printedFile = rows->index(row, 1).data().toString();
        QCOMPARE(printedFile, source);
        QCOMPARE(rows->index(row, 2).data().toString(), QString::number(line));
        QVERIFY(output.contains(QStringLiteral("%1:%2:").arg(source).arg(line)));

        auto *page = qobject_cast<MainWindowFilePage *>(doubleClickErrorRow(m_window.get(), row, 0));
        QVERIFY(page);
        QCOMPARE(page->fileName(), QFileInfo(source).canonicalFilePath());
        const QTextCursor cursor = page->sourceEditor() ? page->sourceEditor()->textCursor()
                                                        : page->editor()->textCursor();
        QCOMPARE(cursor.blockNumber(), line - 1);
    }

private:
    // Triggers the action and returns the Output pane's text once the runner is
    // idle again.
    QString build(MainWindow::Action action)
    {
        m_window->action(action)->trigger();
        if (!QTest::qWaitFor([this] { return m_window->action(MainWindow::Build)->isEnabled(); }, 300000))
            return QStringLiteral("(no end)");
        // A loaded machine may take long to show the last lines.
        if (!QTest::qWaitFor([this] { return !m_window->buildOutput()->hasPending(); }, 300000))
            return QStringLiteral("(output not complete)");
        return m_window->outputPane()->toPlainText();
    }

    std::unique_ptr<QTemporaryDir> m_dir;
    QString m_folder;
    std::unique_ptr<PromptRecorder> m_prompt;
    std::unique_ptr<MainWindow> m_window;
};

QTEST_MAIN(TestSampleBuild)
#include "tst_SampleBuild.moc"
