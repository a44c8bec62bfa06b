// The read-only page: its text up to the first NUL byte, reloading when the file
// changes, and the actions it leaves the user.
#include "WorkbenchTestSupport.h"

#include "workbench/MainWindow.h"
#include "workbench/ReadOnly.h"
#include "project/PXObject.h"

#include <QLabel>
#include <QSignalSpy>
#include <QTextEdit>
#include <QtTest>

// Checks what a ReadOnly page shows for a file and what it leaves enabled in the main window.
// Every test builds its own MainWindow and a page on a path, then reads the page's editor back.
// The files mostly come from write, which puts them in one temporary folder shared by all tests.
// Most pages are constructed directly; the last test goes through openFile and focus, because the
// state of the window's actions depends on the page being its active view.
class ReadOnlyTest : public QObject
{
    Q_OBJECT

    QTemporaryDir m_dir;

    // Calling it again with the same name replaces the file's content, which the reload test
    // relies on. The QFile closes on return, so the bytes are on disk before a page reads them.
    // The canonical path resolves symbolic links and would be empty for a file that does not
    // exist.
    QString write(const QString &name, const QByteArray &bytes)
    {
        const QString path = m_dir.filePath(name);
        QFile file(path);
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(bytes);
        return QFileInfo(path).canonicalFilePath();
    }

private slots:
    void init() { clearSettings(); }

    void textEndsAtTheFirstNulByte()
    {
        MainWindow window;
        static const char text[] = "SECTIONS\n{\n}\n\0binary tail";
        // The explicit length keeps the NUL inside the array and drops only the one that ends the
        // literal: 13 bytes of text, the NUL and 11 bytes of tail make 25. Without a length the
        // QByteArray would stop at the first NUL and the tail would never reach the file.
        ReadOnly page(&window, write("mixed.ld", QByteArray(text, sizeof(text) - 1)));
        QCOMPARE(page.editor()->toPlainText(), QStringLiteral("SECTIONS\n{\n}\n"));
        QCOMPARE(page.windowTitle(), QStringLiteral("mixed.ld"));
        QVERIFY(page.editor()->isReadOnly());
        QCOMPARE(page.editor()->lineWrapMode(), QTextEdit::NoWrap);
    }

    // A real binary file, this test program: its text is what precedes its first NUL.
    void aBinaryFileShowsItsLeadingText()
    {
        MainWindow window;
        const QString path = QFileInfo(QCoreApplication::applicationFilePath()).canonicalFilePath();
        QFile file(path);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QByteArray bytes = file.readAll();
        ReadOnly page(&window, path);
        QCOMPARE(page.editor()->toPlainText(), QString::fromUtf8(bytes.left(bytes.indexOf('\0'))));
        // The literal is split because E is a hex digit: written in one piece, the escape would
        // swallow it.
        QVERIFY(page.editor()->toPlainText().startsWith(QStringLiteral("\x7f" "ELF")));
    }

    void utf8TextIsShownAsWritten()
    {
        MainWindow window;
        ReadOnly page(&window, write("notes.txt", "Größe µs\n"));
        QCOMPARE(page.editor()->toPlainText(), QStringLiteral("Größe µs\n"));
    }

    void aFileRewrittenOnDiskReplacesTheText()
    {
        MainWindow window;
        const QString path = write("sample.system", "<system version=\"1.4\"/>\n");
        // The page has to exist before the second write, so that the new text can only arrive by a
        // reload.
        ReadOnly page(&window, path);
        write("sample.system", "<system version=\"1.8.0\">\n</system>\n");
        QTRY_COMPARE(page.editor()->toPlainText(), QStringLiteral("<system version=\"1.8.0\">\n</system>\n"));
    }

    void anUnreadableFileGivesAnEmptyPage()
    {
        MainWindow window;
        // The path is built without write, which would create the file. The title still comes from
        // the name.
        ReadOnly page(&window, m_dir.filePath("missing.txt"));
        QCOMPARE(page.editor()->toPlainText(), QString());
        QCOMPARE(page.windowTitle(), QStringLiteral("missing.txt"));
    }

    void activatingDisablesTheEditingActions()
    {
        MainWindow window;
        auto *page = qobject_cast<ReadOnly *>(window.openFile(write("a.txt", "text\n")));
        QVERIFY(page);
        // Everything is switched on first, so an action found disabled below was disabled by the
        // activation, and Delete and FindReplace are seen to be left alone. The status text is
        // filled for the same reason.
        for (int which = 0; which < MainWindow::ActionCount; ++which)
            window.action(MainWindow::Action(which))->setEnabled(true);
        window.statusLabel()->setText(QStringLiteral("Ln 3\tCol 4\t"));
        // The spy starts before the focus moves, so it catches the one null selection that
        // activation sends.
        QSignalSpy selected(&window, &MainWindow::objectSelected);
        giveFocus(page->editor());
        QCOMPARE(window.activeView(), page);
        for (MainWindow::Action off : {MainWindow::Undo, MainWindow::Save, MainWindow::Redo, MainWindow::Cut,
                                       MainWindow::Copy, MainWindow::Paste, MainWindow::SelectAll})
            QVERIFY(!window.action(off)->isEnabled());
        QVERIFY(window.action(MainWindow::Delete)->isEnabled());
        QVERIFY(window.action(MainWindow::FindReplace)->isEnabled());
        QCOMPARE(window.statusLabel()->text(), QString());
        QCOMPARE(selected.count(), 1);
        QCOMPARE(selected.at(0).at(0).value<PXObject *>(), static_cast<PXObject *>(nullptr));

        // The page's own commands change nothing.
        page->editor()->selectAll();
        // Triggering a disabled QAction does nothing, so of these Delete, checked above to be
        // enabled, is the one that can reach the page, and it does so with the whole text
        // selected.
        for (MainWindow::Action command : {MainWindow::Undo, MainWindow::Cut, MainWindow::Paste, MainWindow::Delete,
                                           MainWindow::Save})
            window.action(command)->trigger();
        QCOMPARE(page->editor()->toPlainText(), QStringLiteral("text\n"));
        QVERIFY(!page->isModified());
    }
};

QTEST_MAIN(ReadOnlyTest)
#include "tst_ReadOnly.moc"
