// Find over the project: the hit tree's rows and their chain, Previous and
// Next, opening a hit by double click and Return, Clean and Expand, open
// pages searched as edited, and the model left without new documents.
#include "FindTestSupport.h"

#include "editor/FlowDocument.h"
#include "editor/widgets/FindItemDelegate.h"
#include "editor/widgets/FindOverProject.h"
#include "editor/widgets/FindResult.h"
#include "editor/widgets/FindResultItem.h"
#include "project/PXSystem.h"

#include <QAbstractItemModelTester>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QToolButton>
#include <QTreeWidget>

// Drives the project-wide search of a real main window from the bar to the opened page and checks
// what the user would see. init() builds a small project anew for each test, search() sets the
// term, clicks the bar's button and waits for the end, and the tests then read the hit tree
// through rows(), hit() and shown(). The tree exists only while there are results, so tree() may
// be null, and hit() may only follow a search that found something. Expected positions are
// character offsets into the files written by init(), so changing those texts shifts the numbers
// in most tests.
class FindOverProjectTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<FindFixture> m_fixture;
    // The canonical project folder, without a closing slash. rows() and shown() cut size() + 1
    // characters off a path to make it relative, so it has to be spelled exactly as the paths in
    // the tree and the documents are.
    QString m_folder;

    FindOverProject *bar() const { return static_cast<FindOverProject *>(m_fixture->find->projectBar()); }
    FindResult *pane() const { return static_cast<FindResult *>(m_fixture->find->resultPane()); }
    // Null before a search has found something and again after the results are cleared. The tests
    // use this to tell an empty pane from one with hits.
    QTreeWidget *tree() const { return pane()->tree(); }

    // Runs the project search for the term and waits for its end.
    void search(const QString &term)
    {
        // The action toggles the bar: triggering it while the bar is shown would close it and
        // clear the results. A second search in one test therefore leaves it alone.
        if (bar()->isHidden())
            m_fixture->trigger(MainWindow::ProjectSearch);
        m_fixture->setTerm(term);
        bar()->searchButton->click();
        // Spins the event loop until the search reports its end. On a timeout the macro returns
        // from this helper only, so the calling test goes on and fails at its own checks.
        QTRY_VERIFY(!m_fixture->find->isSearchingProject());
        // Delivers what is still queued when the search ends, so that the caller reads the
        // finished tree.
        QCoreApplication::processEvents();
    }

    // Every row, file rows as "path (n)" relative to the project folder and
    // hits indented.
    QStringList rows() const
    {
        QStringList texts;
        // No tree gives an empty list, which lets a test compare a search without hits like one
        // with hits.
        if (!tree())
            return texts;
        for (int i = 0; i < tree()->topLevelItemCount(); ++i) {
            QTreeWidgetItem *file = tree()->topLevelItem(i);
            // The extra character is the slash after the folder: with the folder "/tmp/p",
            // "/tmp/p/Source/main.c (4)" becomes "Source/main.c (4)".
            texts << file->text(0).mid(m_folder.size() + 1);
            for (int j = 0; j < file->childCount(); ++j)
                texts << "  " + file->child(j)->text(0);
        }
        return texts;
    }

    // Both numbers count from 0 in tree order: hit(1, 2) is the third hit of the second file. The
    // file row must exist, since a missing one would be dereferenced as null.
    FindResultItem *hit(int file, int index) const
    {
        return static_cast<FindResultItem *>(tree()->topLevelItem(file)->child(index));
    }

    // The current page's file relative to the project folder and its editor's selection.
    QString shown() const
    {
        // The cast yields null both when no page is open and when the current page is not a source
        // page; either reads as "none".
        auto *page = qobject_cast<FlowChart *>(m_fixture->window.currentPage());
        if (!page)
            return QStringLiteral("none");
        // The selection reads as start and end offset with the end exclusive: "Source/main.c 4-9"
        // is the first "limit" in "int limit = LIMIT;".
        return page->flowDocument()->path().mid(m_folder.size() + 1) + " " + selectionOf(page->codeEditor());
    }

private slots:
    void init()
    {
        m_fixture = std::make_unique<FindFixture>();
        m_fixture->write("Include/defs.h", "#define LIMIT 10\n");
        m_fixture->write("Source/main.c", "int limit = LIMIT;\nint other;\nint x = limit + limit;\n");
        m_fixture->write("Source/node/node.c", "void f(void) {}\nint limit;\n");
        // Holds the term in a folder whose name starts with a dot. The complete row list in
        // hitTreeRows() has no row for it, so this folder must stay out of the search.
        m_fixture->write("Source/.trash/old.c", "limit\n");
        QVERIFY(m_fixture->openProject());
        // Needs the opened project, so it comes after openProject(). Resolving links matters where
        // the temporary folder is itself reached through one.
        m_folder = QFileInfo(m_fixture->window.project()->projectDirectory()).canonicalFilePath();
    }
    // Destroying the fixture takes the window with its pages, bar and tree, so a mask or option
    // set by one test does not reach the next.
    void cleanup() { m_fixture.reset(); }

    void hitTreeRows()
    {
        search("limit");
        QVERIFY(pane()->isVisible());
        // The pane gets its final height from the layout only after some events have run, hence
        // the retry instead of a plain check.
        QTRY_VERIFY(pane()->height() > 100);
        QCOMPARE(rows(), QStringList({"Include/defs.h (1)", "  1: #define LIMIT 10",
                                      "Source/main.c (4)", "  1: int limit = LIMIT;", "  1: int limit = LIMIT;",
                                      "  3: int x = limit + limit;", "  3: int x = limit + limit;",
                                      "Source/node/node.c (1)", "  2: int limit;"}));
        // Each hit of a line marks its own occurrence.
        QCOMPARE(hit(1, 0)->labelOffset, 6);
        // labelOffset is the index just before the match in the row's text. In "1: int limit =
        // LIMIT;" the second match starts at 15, so the offset is 14, and the checks below add 1
        // to reach the word.
        QCOMPARE(hit(1, 1)->labelOffset, 14);
        QCOMPARE(hit(1, 0)->text(0).mid(hit(1, 0)->labelOffset + 1, 5), QString("limit"));
        QCOMPARE(hit(1, 1)->text(0).mid(hit(1, 1)->labelOffset + 1, 5), QString("LIMIT"));
        // position is the end of the match in the file, not its start: "LIMIT" covers 12 to 17, so
        // the start is position minus matchLength.
        QCOMPARE(hit(1, 1)->position, 17);
        QCOMPARE(hit(1, 1)->matchLength, 5);
        QVERIFY(tree()->isHeaderHidden());
        QVERIFY(qobject_cast<FindItemDelegate *>(tree()->itemDelegate()));
        QVERIFY(pane()->note().isEmpty());
    }

    void optionsAndMask_data()
    {
        QTest::addColumn<QString>("term");
        QTest::addColumn<bool>("caseSensitive");
        QTest::addColumn<QString>("mask");
        QTest::addColumn<QStringList>("expected");

        QTest::newRow("case-sensitive") << "LIMIT" << true << "*" << QStringList({"Include/defs.h (1)", "Source/main.c (1)"});
        QTest::newRow("mask *.c") << "LIMIT" << false << "*.c" << QStringList({"Source/main.c (4)", "Source/node/node.c (1)"});
        // A valid mask that matches nothing gives no rows and a hidden pane, unlike an invalid
        // mask, which leaves the pane visible with a note.
        QTest::newRow("no file matches the mask") << "limit" << false << "*.adb" << QStringList();
        QTest::newRow("no file holds the term") << "absent" << false << "*" << QStringList();
    }
    void optionsAndMask()
    {
        QFETCH(QString, term);
        QFETCH(bool, caseSensitive);
        QFETCH(QString, mask);
        QFETCH(QStringList, expected);
        m_fixture->find->caseCheck->setChecked(caseSensitive);
        // Opened before search() so that the mask can be filled in first; search() then finds the
        // bar shown and does not toggle it away.
        m_fixture->trigger(MainWindow::ProjectSearch);
        bar()->fileMaskEdit->setText(mask);
        search(term);
        QStringList files;
        for (const QString &row : rows()) {
            // Hit rows are indented by rows(), so the leading space separates them and only files
            // with their counts are compared.
            if (!row.startsWith(' '))
                files << row;
        }
        QCOMPARE(files, expected);
        QCOMPARE(pane()->isVisible(), !expected.isEmpty());
    }

    // Every row of one search is chained: hits to hits across files, a file
    // row forward to its first hit and back to the last hit before it.
    void prevNextChain()
    {
        search("limit");
        QStringList forward;
        // Starts at the first file row and follows nextHit to its null end. The count of 6 is 1 +
        // 4 + 1 hits, which shows that the walk passes over the later file rows.
        for (FindResultItem *row = static_cast<FindResultItem *>(tree()->topLevelItem(0))->nextHit; row; row = row->nextHit)
            forward << row->text(0);
        QCOMPARE(forward.size(), 6);
        QCOMPARE(forward.first(), QString("1: #define LIMIT 10"));
        QCOMPARE(forward.last(), QString("2: int limit;"));
        auto *first = static_cast<FindResultItem *>(tree()->topLevelItem(0));
        auto *second = static_cast<FindResultItem *>(tree()->topLevelItem(1));
        auto *third = static_cast<FindResultItem *>(tree()->topLevelItem(2));
        QVERIFY(!first->previousHit);
        QCOMPARE(second->previousHit, hit(0, 0));
        QCOMPARE(third->previousHit, hit(1, 3));
        QCOMPARE(third->nextHit, hit(2, 0));
        // The hit before the first one of a file is the last one of the file above, not its own
        // file row.
        QCOMPARE(hit(2, 0)->previousHit, hit(1, 3));
        QVERIFY(!hit(0, 0)->previousHit);
    }

    // Previous and Next walk the hits, opening each at its match.
    void previousAndNext()
    {
        search("limit");
        QList<QToolButton *> buttons = bar()->findChildren<QToolButton *>();
        // Gives the first button with that label, or null, which the check below catches before
        // any click.
        auto button = [&](const QString &text) {
            for (QToolButton *b : buttons) {
                if (b->text() == text)
                    return b;
            }
            return static_cast<QToolButton *>(nullptr);
        };
        QToolButton *previous = button("Previous");
        QToolButton *next = button("Next");
        QVERIFY(previous && next);

        // Previous on a fresh tree ends on the first file row and opens no page.
        previous->click();
        QCOMPARE(tree()->currentItem(), tree()->topLevelItem(0));
        QCOMPARE(shown(), QString("none"));

        // Only the selection goes; in Qt the current item stays as it was, so Next moves on from
        // the first file row to its first hit.
        tree()->clearSelection();
        next->click();
        QCOMPARE(shown(), QString("Include/defs.h 8-13"));
        const QStringList expected{"Source/main.c 4-9", "Source/main.c 12-17", "Source/main.c 38-43",
                                   "Source/main.c 46-51", "Source/node/node.c 20-25"};
        for (const QString &stop : expected) {
            next->click();
            QCOMPARE(shown(), stop);
        }
        // At the last hit Next stays where it is and does not wrap round to the first.
        next->click();
        QCOMPARE(tree()->currentItem(), hit(2, 0));
        previous->click();
        QCOMPARE(shown(), QString("Source/main.c 46-51"));
        // The same at the other end: Previous on the first hit does not move up to the file row.
        tree()->setCurrentItem(hit(0, 0));
        previous->click();
        QCOMPARE(tree()->currentItem(), hit(0, 0));
    }

    void doubleClickOpensTheHit()
    {
        search("limit");
        // The row of a child under a collapsed parent has an empty rectangle, so the tree is
        // expanded and scrolled before the rectangle is taken.
        tree()->expandAll();
        QTRY_VERIFY(tree()->viewport()->height() > 0);
        tree()->scrollToItem(hit(1, 2));
        const QRect rect = tree()->visualItemRect(hit(1, 2));
        // Press, release, then the double click and its release, as a mouse delivers them.
        for (QEvent::Type type : {QEvent::MouseButtonPress, QEvent::MouseButtonRelease, QEvent::MouseButtonDblClick,
                                  QEvent::MouseButtonRelease}) {
            // A mouse event carries the buttons still held after it, so a release reports none
            // while a press and a double click report the left one.
            const Qt::MouseButtons held = type == QEvent::MouseButtonRelease ? Qt::NoButton : Qt::LeftButton;
            QMouseEvent event(type, rect.center(), tree()->viewport()->mapToGlobal(rect.center()), Qt::LeftButton, held,
                              Qt::NoModifier);
            // Sent to the viewport, since an item view takes its mouse events there, and the
            // rectangle is in viewport coordinates.
            QApplication::sendEvent(tree()->viewport(), &event);
        }
        QCOMPARE(shown(), QString("Source/main.c 38-43"));
    }

    void returnOpensHitsButNotFiles()
    {
        search("limit");
        tree()->setCurrentItem(tree()->topLevelItem(1));
        // A file row is current here, so Return must leave the window without a page.
        QTest::keyClick(tree(), Qt::Key_Return);
        QCOMPARE(shown(), QString("none"));
        tree()->setCurrentItem(hit(2, 0));
        QTest::keyClick(tree(), Qt::Key_Return);
        QCOMPARE(shown(), QString("Source/node/node.c 20-25"));
    }

    // The file row keeps its path, so a folder named with " (" opens too.
    void pathWithParenthesisOpens()
    {
        // Written after the project was opened, so the search also has to find files added since.
        m_fixture->write("Source/copy (2)/odd.c", "int limit;\n");
        search("limit");
        FindResultItem *odd = nullptr;
        for (int i = 0; i < tree()->topLevelItemCount(); ++i) {
            // Found by its text rather than by a fixed index. Cutting the row's text at the first
            // " (" would give "Source/copy", which is no file.
            if (tree()->topLevelItem(i)->text(0).contains("copy (2)"))
                odd = hit(i, 0);
        }
        QVERIFY(odd);
        tree()->setCurrentItem(odd);
        QTest::keyClick(tree(), Qt::Key_Return);
        QCOMPARE(shown(), QString("Source/copy (2)/odd.c 4-9"));
    }

    // An open page is searched as edited; no document is made for the rest.
    void openPagesAsEditedAndNoNewDocuments()
    {
        FlowChart *page = m_fixture->open("Source/node/node.c");
        QVERIFY(page);
        QTextCursor cursor(page->codeEditor()->document());
        // A new cursor stands at 0, so the word lands before "void" and is not saved. The disk
        // still holds one hit, and a count of 2 can only come from the edited text.
        cursor.insertText("limit ");
        PXSystem *system = m_fixture->window.project()->system();
        // Counted after the page was opened, so its own document is included and any increase
        // would come from the search.
        const int documents = system->findChildren<FlowDocument *>().size();
        search("limit");
        QCOMPARE(rows().mid(rows().indexOf("Source/node/node.c (2)")),
                 QStringList({"Source/node/node.c (2)", "  1: limit void f(void) {}", "  2: int limit;"}));
        QCOMPARE(system->findChildren<FlowDocument *>().size(), documents);
    }

    void leftOutFilesAreNoted()
    {
        // The explicit size keeps the null byte, at which the constructor would otherwise stop.
        // The file holds the term and is still reported as binary instead of searched.
        m_fixture->write("Source/logo.c", QByteArray("limit\0", 6));
        search("limit");
        QCOMPARE(pane()->note(), QString("1 file(s) not searched: Source/logo.c: binary file"));
        // Without hits there is no tree, but the note about the left out file is enough to keep
        // the pane open.
        search("absent");
        QVERIFY(pane()->isVisible());
        QVERIFY(!tree());
        m_fixture->trigger(MainWindow::ProjectSearch);
        QVERIFY(pane()->isHidden());
        QVERIFY(pane()->note().isEmpty());
    }

    void anInvalidMaskIsNoted()
    {
        m_fixture->trigger(MainWindow::ProjectSearch);
        // An unclosed bracket is no valid pattern. The search gives a note in place of results, so
        // the pane shows without a tree.
        bar()->fileMaskEdit->setText("[");
        search("limit");
        QVERIFY(pane()->isVisible());
        QVERIFY(!tree());
        QCOMPARE(pane()->note(), QString("The file mask \"[\" is not a valid wildcard pattern."));
    }

    void cleanAndExpand()
    {
        QToolButton *expand = bar()->expandButton;
        search("limit");
        expand->click();
        QCOMPARE(expand->text(), QString("Collapse"));
        QVERIFY(tree()->topLevelItem(1)->isExpanded());
        expand->click();
        QCOMPARE(expand->text(), QString("Expand"));
        QVERIFY(!tree()->topLevelItem(1)->isExpanded());
        // Expanded again so that the label stands at "Collapse" and Clean has a state to put back.
        expand->click();
        bar()->clearButtonClicked();
        QVERIFY(!tree());
        QVERIFY(pane()->isHidden());
        QCOMPARE(expand->text(), QString("Expand"));
        QVERIFY(bar()->expandNext);
        bar()->clearButtonClicked();
        QVERIFY(!bar()->expandNext);
    }

    // Project wide search twice: shown, then hidden with the results cleared.
    void toggledByTheWindow()
    {
        search("limit");
        QVERIFY(tree());
        // search() has already opened the bar, so this trigger is the second one and closes it.
        m_fixture->trigger(MainWindow::ProjectSearch);
        QVERIFY(bar()->isHidden());
        QVERIFY(!tree());
        QVERIFY(pane()->isHidden());
    }

    // A search that ends after its bar was closed shows nothing.
    void closedBarShowsNoLateResults()
    {
        m_fixture->trigger(MainWindow::ProjectSearch);
        m_fixture->setTerm("limit");
        bar()->searchButton->click();
        // Closes the bar straight after the start, without waiting for the search to end.
        m_fixture->trigger(MainWindow::ProjectSearch);
        QTRY_VERIFY(!m_fixture->find->isSearchingProject());
        // Lets late results arrive before the checks; without it an empty tree might only mean
        // that they were still queued.
        QCoreApplication::processEvents();
        QVERIFY(!tree());
        QVERIFY(pane()->isHidden());
    }

    void hitModelIsSound()
    {
        // The second term makes a search replace a tree that is already standing, so a rebuilt
        // model is tested too.
        for (const char *term : {"limit", "int"}) {
            search(term);
            QVERIFY(tree()->topLevelItemCount() > 0);
            // Checked while the tree stands; the next search deletes it.
            QAbstractItemModelTester tester(tree()->model(), QAbstractItemModelTester::FailureReportingMode::QtTest);
            // Expanding, stepping and collapsing make the view and the pane use the model while
            // the tester watches it. The tester goes at the end of each round, before the next
            // search.
            tree()->expandAll();
            pane()->stepResult(true);
            pane()->stepResult(true);
            tree()->collapseAll();
        }
    }

    // The match's span in a hit row starts where the text before it ends.
    void matchSpanFollowsTheText()
    {
        search("limit");
        tree()->expandAll();
        QStyleOptionViewItem option;
        option.font = tree()->font();
        // A left edge other than 0 shows whether the span is counted from the row's own position.
        option.rect = QRect(40, 0, 400, 20);
        option.widget = tree();
        const QString text = hit(1, 1)->text(0);
        const QPair<int, int> span = FindItemDelegate::matchSpan(option, text, hit(1, 1)->labelOffset, 5);
        const QFontMetrics metrics(option.font);
        // The style's focus margin plus one pixel is the gap between the item's edge and its text,
        // so the expected span has to include it.
        const int margin = tree()->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, tree()) + 1;
        // The first 15 characters are "1: int limit = ", the text up to the match, so 15 is
        // labelOffset + 1. Measuring with the same font keeps the check independent of the one
        // installed.
        QCOMPARE(span.first, 40 + metrics.horizontalAdvance(text.left(15)) + margin - 1);
        QCOMPARE(span.second - span.first, metrics.horizontalAdvance("LIMIT") + 1);
    }
};

// The moc output is included below because the class with Q_OBJECT is defined in a source file and
// not in a header.
QTEST_MAIN(FindOverProjectTest)
#include "tst_FindOverProject.moc"
