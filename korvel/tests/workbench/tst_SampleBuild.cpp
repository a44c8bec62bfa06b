// The sample project built through the main window's runner with the real make,
// the installation's generator and the generated Makefiles.
#include "PromptRecorder.h"
#include "WorkbenchTestSupport.h"
#include "BuildOutput.h"

#include <QAction>
#include <QStandardPaths>
#include <QTextBrowser>
#include <QtTest>

class TestSampleBuild : public QObject
{
    Q_OBJECT

private slots:
    void sampleBuilds()
    {
        const QString make = QStandardPaths::findExecutable("make");
        QVERIFY2(!make.isEmpty(), "make is not installed");
        clearSettings();
        PXSettings::instance()->setMake(make);
        QTemporaryDir dir;
        const QString path = copySampleProject(dir);
        PromptRecorder prompt;
        MainWindow window;
        QVERIFY(QMetaObject::invokeMethod(&window, "openProject", Q_ARG(QString, path)));
        QVERIFY(window.project());

        window.action(MainWindow::Build)->trigger();
        QTRY_VERIFY_WITH_TIMEOUT(window.action(MainWindow::Build)->isEnabled(), 300000);
        QTRY_VERIFY(!window.buildOutput()->hasPending());
        const QString output = window.outputPane()->toPlainText();
        QVERIFY2(output.endsWith("Build succeeded\n"), qPrintable(output.right(3000)));
        const QString folder = QFileInfo(path).absolutePath();
        QVERIFY(QFileInfo::exists(folder + "/Output/Makefile"));
        QVERIFY(QFileInfo::exists(folder + "/Output/include/L1_nodes_data.h"));
        QVERIFY(prompt.calls.isEmpty());
    }
};

QTEST_MAIN(TestSampleBuild)
#include "tst_SampleBuild.moc"
