// The New File command: the wizard's answer becomes an empty file on disk and a
// page holding the template's text; a cancelled wizard or an existing file
// changes nothing.
#include "WorkbenchTestSupport.h"

#include "workbench/MainWindow.h"
#include "workbench/MainWindowFilePage.h"
#include "PromptRecorder.h"
#include "project/PXProject.h"

#include <QAction>
#include <QTextEdit>
#include <QtTest>

// Triggers the New File action of a MainWindow that has a copied sample project open, and checks
// the disk, the pages and the prompts. The PromptRecorder takes the place of the dialogs: a test
// puts the wizard's answer in newFileAnswer before the trigger and reads from calls what the
// window asked. Each test gets a fresh recorder, project copy and window from init, and cleanup
// takes them down in the reverse order.
class NewFileCommandTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    // Canonical, so free of symbolic links, which lets paths built from it match those the window
    // reports.
    QString m_folder;
    std::unique_ptr<PromptRecorder> m_prompt;
    std::unique_ptr<MainWindow> m_window;

    // The marker text keeps a file that cannot be opened apart from an empty one.
    QByteArray contents(const QString &path) const
    {
        QFile file(path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

private slots:
    void init()
    {
        clearSettings();
        m_prompt = std::make_unique<PromptRecorder>();
        const QString project = copySampleProject(m_dir);
        m_folder = QFileInfo(project).canonicalPath();
        m_window = std::make_unique<MainWindow>();
        QVERIFY(!m_window->action(MainWindow::NewFile)->isEnabled());
        // Called by name through the meta-object; true says only that the call was made, so the
        // project is checked separately.
        QVERIFY(QMetaObject::invokeMethod(m_window.get(), "openProject", Q_ARG(QString, project)));
        QVERIFY(m_window->project());
        // Forgets prompts from opening the project, so tests can compare the whole list.
        m_prompt->calls.clear();
    }
    void cleanup()
    {
        m_window.reset();
        m_prompt.reset();
        QDir(m_dir.path()).removeRecursively();
    }

    void theNewFileOpensWithTheTemplateText()
    {
        const QString path = m_folder + "/Source/fresh.c";
        m_prompt->newFileAnswer = PXNewFile{path, "/* fresh */\n"};
        QVERIFY(m_window->action(MainWindow::NewFile)->isEnabled());
        m_window->action(MainWindow::NewFile)->trigger();

        QCOMPARE(m_prompt->calls, QStringList("newFile"));
        // The template text is only in the editor, which is why the document must count as
        // modified.
        QCOMPARE(contents(path), QByteArray());
        auto *page = qobject_cast<MainWindowFilePage *>(m_window->currentPage());
        QVERIFY(page);
        QCOMPARE(page, m_window->filePage(QFileInfo(path).canonicalFilePath()));
        QCOMPARE(page->editor()->toPlainText(), QString("/* fresh */\n"));
        // The cursor stands behind the final line break, at position 12 for this text.
        QCOMPARE(page->editor()->textCursor().position(), page->editor()->toPlainText().size());
        QVERIFY(page->editor()->document()->isModified());
    }

    void cancellingCreatesNothing()
    {
        const int pages = m_window->pages().size();
        m_window->action(MainWindow::NewFile)->trigger();
        // With newFileAnswer left unset, the recorder answers as a cancelled wizard.
        QCOMPARE(m_prompt->calls, QStringList("newFile"));
        QCOMPARE(m_window->pages().size(), pages);
    }

    void anExistingFileIsNeverEmptied_data()
    {
        QTest::addColumn<QString>("relative");
        QTest::newRow("in the project") << "Source/kept.c";
        QTest::newRow("in another folder") << "../kept.h";
    }
    void anExistingFileIsNeverEmptied()
    {
        QFETCH(QString, relative);
        // Resolves the ".." of the second row, as the warning is compared with the plain path.
        const QString path = QDir::cleanPath(m_folder + "/" + relative);
        QFile existing(path);
        QVERIFY(existing.open(QIODevice::WriteOnly));
        existing.write("int kept;\n");
        existing.close();
        const int pages = m_window->pages().size();
        m_prompt->newFileAnswer = PXNewFile{path, "/* new */\n"};
        m_window->action(MainWindow::NewFile)->trigger();

        QCOMPARE(contents(path), QByteArray("int kept;\n"));
        QCOMPARE(m_window->pages().size(), pages);
        // The wizard comes first, then exactly one warning.
        QCOMPARE(m_prompt->calls.size(), 2);
        QVERIFY(m_prompt->calls.at(1).startsWith("warning|Korvel|Cannot create the file " + QDir::toNativeSeparators(path)));
    }

    void optionsAndAboutGoThroughThePrompt()
    {
        m_window->action(MainWindow::Options)->trigger();
        m_window->action(MainWindow::About)->trigger();
        QCOMPARE(m_prompt->calls, QStringList({"options", "about"}));
    }
};

QTEST_MAIN(NewFileCommandTest)
#include "tst_NewFileCommand.moc"
