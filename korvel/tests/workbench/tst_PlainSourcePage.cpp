// The plain page of a source file: loading, the modified mark, saving and the
// question before unsaved changes are dropped.
#include "WorkbenchTestSupport.h"

#include "workbench/MainWindow.h"
#include "workbench/PlainSourcePage.h"
#include "PromptRecorder.h"

#include <QLabel>
#include <QTabWidget>
#include <QTextEdit>
#include <QtTest>

// Edits a small C file through the window and compares three things: the page's modified state,
// the bytes on disk and the recorded questions. Each test starts from a file holding "int a;\n",
// and openEdited() adds a second line without saving it. From there a test saves, undoes or closes
// the page, with the answer to the close question set beforehand in m_prompt.
class PlainSourcePageTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;
    std::unique_ptr<PromptRecorder> m_prompt;
    std::unique_ptr<MainWindow> m_window;
    // Canonical, because the expected messages contain the path and are compared as text.
    QString m_path;

    // The marker for an unreadable file keeps it distinct from an empty one, which gives an empty
    // array.
    QByteArray onDisk() const
    {
        QFile file(m_path);
        return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("<missing>");
    }

    static QString closeQuestion(const QString &path)
    {
        return "question|Korvel|File " + path + " has been modified.\nDo you want to save your changes?";
    }

    PlainSourcePage *openEdited() { return openEdited(m_path); }

    // The file must open in a PlainSourcePage, since the cast is not checked. Afterwards the
    // editor holds "int a;\nint b;\n" and the disk still "int a;\n".
    PlainSourcePage *openEdited(const QString &path)
    {
        auto *page = qobject_cast<PlainSourcePage *>(m_window->openFile(path));
        // Without this the new line would go in at the cursor's first position, ahead of "int a;".
        page->editor()->moveCursor(QTextCursor::End);
        page->editor()->insertPlainText(QStringLiteral("int b;\n"));
        return page;
    }

private slots:
    void init()
    {
        clearSettings();
        QDir(m_dir.path()).mkpath("src");
        m_path = m_dir.filePath("src/node1.c");
        QFile file(m_path);
        // The folder is kept between tests, so Truncate has to remove what an earlier one saved.
        QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
        file.write("int a;\n");
        file.close();
        // Must follow the writing: canonicalFilePath() is empty for a file that does not exist.
        m_path = QFileInfo(m_path).canonicalFilePath();
        m_prompt = std::make_unique<PromptRecorder>();
        m_window = std::make_unique<MainWindow>();
    }
    void cleanup()
    {
        m_window.reset();
        m_prompt.reset();
    }

    void editingMarksAndSavingWritesTheFile()
    {
        PlainSourcePage *page = openEdited();
        QCOMPARE(m_window->pageTabs()->tabText(0), QStringLiteral("node1.c*"));
        QVERIFY(m_window->action(MainWindow::SaveAll)->isEnabled());
        m_window->saveAll();
        QCOMPARE(onDisk(), QByteArray("int a;\nint b;\n"));
        QVERIFY(!page->isModified());
        QCOMPARE(m_window->pageTabs()->tabText(0), QStringLiteral("node1.c"));
        QVERIFY(!m_window->action(MainWindow::SaveAll)->isEnabled());
    }

    void activatingShowsLineAndColumn()
    {
        PlainSourcePage *page = openEdited();
        giveFocus(page->editor());
        // Both lines end in a newline, so the cursor stands at the start of an empty third line;
        // line and column count from 1.
        QCOMPARE(m_window->statusLabel()->text(), QStringLiteral("Ln 3\tCol 1\t"));
        QVERIFY(m_window->action(MainWindow::Undo)->isEnabled());
        QVERIFY(m_window->action(MainWindow::Save)->isEnabled());
        QVERIFY(m_window->action(MainWindow::Paste)->isEnabled());
        QVERIFY(!m_window->action(MainWindow::Redo)->isEnabled());
        // The insertion was one step, so a single undo takes the whole line back.
        m_window->action(MainWindow::Undo)->trigger();
        QCOMPARE(page->editor()->toPlainText(), QStringLiteral("int a;\n"));
        QVERIFY(m_window->action(MainWindow::Redo)->isEnabled());
    }

    void theCloseQuestion_data()
    {
        QTest::addColumn<int>("answer");
        // Also decides the expected count of modified pages: 0 once closed, 1 when the page stays.
        QTest::addColumn<bool>("closed");
        QTest::addColumn<QByteArray>("file");
        QTest::newRow("yes saves") << int(PXPrompt::Yes) << true << QByteArray("int a;\nint b;\n");
        QTest::newRow("no drops the changes") << int(PXPrompt::No) << true << QByteArray("int a;\n");
        QTest::newRow("cancel stays") << int(PXPrompt::Cancel) << false << QByteArray("int a;\n");
    }

    void theCloseQuestion()
    {
        QFETCH(int, answer);
        QFETCH(bool, closed);
        QFETCH(QByteArray, file);
        PlainSourcePage *page = openEdited();
        m_prompt->answer = PXPrompt::Answer(answer);
        QCOMPARE(page->close(), closed);
        QCOMPARE(m_prompt->calls, QStringList{closeQuestion(m_path)});
        QCOMPARE(onDisk(), file);
        // The window must forget the page exactly when close() succeeds.
        QCOMPARE(!m_window->filePage(m_path), closed);
        QCOMPARE(m_window->modifiedPageCount(), closed ? 0 : 1);
    }

    // With several modified pages, each question names the file it is about.
    void theCloseQuestionNamesItsFile()
    {
        const QString other = QFileInfo(m_dir.filePath("src")).canonicalFilePath() + "/node2.c";
        // The copy is made before any edit, so both files start with the same text.
        QVERIFY(QFile::copy(m_path, other));
        PlainSourcePage *first = openEdited();
        PlainSourcePage *second = openEdited(other);
        m_prompt->answer = PXPrompt::Cancel;
        // Closed in the reverse order of opening, so a question that named the first page each
        // time would be noticed. Cancel keeps both open.
        QVERIFY(!second->close());
        QVERIFY(!first->close());
        // The extra parentheses keep the comma inside the braces from splitting the macro's
        // arguments.
        QCOMPARE(m_prompt->calls, (QStringList{closeQuestion(other), closeQuestion(m_path)}));
    }

    void anUnchangedPageClosesWithoutAsking()
    {
        auto *page = m_window->openFile(m_path);
        QVERIFY(page->close());
        QVERIFY(m_prompt->calls.isEmpty());
    }

    // A save that cannot be written is reported, and the page keeps its changes.
    void aFailedSaveIsReportedAndKeepsThePage()
    {
        PlainSourcePage *page = openEdited();
        // With its folder gone the file cannot be written, whatever rights the user running the
        // test has.
        QVERIFY(QDir(m_dir.filePath("src")).removeRecursively());
        page->save();
        QCOMPARE(m_prompt->calls.size(), 1);
        QVERIFY(m_prompt->calls.first().startsWith("critical|Korvel|Cannot save " + m_path));
        QVERIFY(page->isModified());

        // Yes to the close question, when the write fails again, keeps the page open.
        m_prompt->calls.clear();
        m_prompt->answer = PXPrompt::Yes;
        QVERIFY(!page->close());
        // First the close question, then the report of the failed write.
        QCOMPARE(m_prompt->calls.size(), 2);
        QVERIFY(m_prompt->calls.at(1).startsWith("critical|Korvel|Cannot save "));
        QCOMPARE(m_window->filePage(m_path), page);
        // No gives up the changes, so the page can close although its file can no longer be saved.
        m_prompt->answer = PXPrompt::No;
        QVERIFY(page->close());
    }
};

QTEST_MAIN(PlainSourcePageTest)
#include "tst_PlainSourcePage.moc"
