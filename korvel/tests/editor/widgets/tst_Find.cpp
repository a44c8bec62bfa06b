// The find and replace bars on a source page: finding forwards and backwards
// with the options, Replace/Find and when it may act, Replace all, the
// histories, and the bars' scope and close buttons.
#include "FindTestSupport.h"

#include "editor/FlowDocument.h"
#include "editor/widgets/FindOverProject.h"
#include "editor/widgets/ReplaceWidget.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QRadioButton>
#include <QSignalSpy>
#include <QToolButton>

// Drives the bars as a user would, through menu commands, buttons and key presses, against a
// project made by a fixture. Each test starts with its own fixture, opens a page if it needs one,
// and sets the term and the selection. It then reads the outcome from the editor's selection, the
// text, the histories in the combo boxes and PXSettings. Finding and replacing are tied together
// by the editor the find bar is attached to: a match attaches it, and a cursor move, term edit or
// page change detaches it.
class FindTest : public QObject
{
    Q_OBJECT

    std::unique_ptr<FindFixture> m_fixture;

    // A source page showing text, made current; the editor's cursor at 0.
    FlowTextEdit *pageWith(const QByteArray &text)
    {
        m_fixture->write("Source/page.c", text);
        FlowChart *page = m_fixture->open("Source/page.c");
        // Null when the page could not be opened; callers that check it fail there instead of
        // crashing.
        if (!page)
            return nullptr;
        page->codeEditor()->moveCursor(QTextCursor::Start);
        return page->codeEditor();
    }

    void select(QPlainTextEdit *editor, int start, int end)
    {
        // The first setPosition() drops the anchor and the second moves only the cursor, so equal
        // positions give a plain cursor without a selection.
        QTextCursor cursor(editor->document());
        cursor.setPosition(start);
        cursor.setPosition(end, QTextCursor::KeepAnchor);
        editor->setTextCursor(cursor);
    }

    // The cast is unchecked and relies on the fixture's find bar having a ReplaceWidget as its
    // replace bar.
    ReplaceWidget *replaceBar() const { return static_cast<ReplaceWidget *>(m_fixture->find->replaceBar()); }
    QStringList items(const QComboBox *box) const
    {
        QStringList texts;
        for (int i = 0; i < box->count(); ++i)
            texts << box->itemText(i);
        return texts;
    }

private slots:
    // Qt Test runs this before every test function and every data row, so no text, option or
    // history carries over from one row to the next.
    void init()
    {
        m_fixture = std::make_unique<FindFixture>();
        QVERIFY(m_fixture->openProject());
    }
    void cleanup() { m_fixture.reset(); }

    // One find from a selection: options "c" case, "w" whole word, "r" wrap.
    void findCases_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("options");
        QTest::addColumn<int>("start");
        QTest::addColumn<int>("end");
        QTest::addColumn<bool>("forward");
        // The selection after the find as "start-end", with the end past the last character, or
        // "-" when nothing is selected.
        QTest::addColumn<QString>("expected");

        // The matches lie at 0-2, 3-5 and 6-8. Going forward the search starts at the selection's
        // end, 2, and so skips the match already selected.
        QTest::newRow("F3 continues after the match") << QByteArray("ab ab ab") << "ab" << "" << 0 << 2 << true << "3-5";
        QTest::newRow("Shift+F3 from the selection's start") << QByteArray("ab ab ab") << "ab" << "" << 3 << 5 << false << "0-2";
        QTest::newRow("no wrap: the last match stays") << QByteArray("ab ab ab") << "ab" << "" << 6 << 8 << true << "6-8";
        QTest::newRow("no wrap: the first match stays") << QByteArray("ab ab ab") << "ab" << "" << 0 << 2 << false << "0-2";
        QTest::newRow("wrap: F3 at the last goes to the first") << QByteArray("ab ab ab") << "ab" << "r" << 6 << 8 << true << "0-2";
        QTest::newRow("wrap: Shift+F3 at the first goes to the last") << QByteArray("ab ab ab") << "ab" << "r" << 0 << 2
                                                                     << false << "6-8";
        // Offsets count line breaks as one character each: ab, two breaks, then ab at 4-6. The
        // empty line between must not stop the search.
        QTest::newRow("across lines forward") << QByteArray("ab\n\nab") << "ab" << "" << 0 << 2 << true << "4-6";
        QTest::newRow("across lines backward") << QByteArray("x\nyy\nx") << "x" << "" << 5 << 6 << false << "0-1";
        QTest::newRow("from a plain cursor") << QByteArray("xab") << "ab" << "" << 0 << 0 << true << "1-3";
        // An underscore bounds a word here, so the x at 5 counts as whole, while the x in "ax" at
        // 1 does not because a letter precedes it.
        QTest::newRow("whole word: found in a_x_b") << QByteArray("ax a_x_b") << "x" << "w" << 0 << 0 << true << "5-6";
        // Wrapping is on, so the search must also end when no place in the text matches.
        QTest::newRow("whole word: not in ax") << QByteArray("ax") << "x" << "wr" << 0 << 0 << true << "-";
        QTest::newRow("ignoring case") << QByteArray("Foo foo") << "foo" << "" << 0 << 0 << true << "0-3";
        QTest::newRow("minding case") << QByteArray("Foo foo") << "foo" << "c" << 0 << 0 << true << "4-7";
        QTest::newRow("an empty term finds nothing") << QByteArray("abc") << "" << "r" << 1 << 2 << true << "1-2";
        QTest::newRow("no match: the cursor stays") << QByteArray("abc") << "zz" << "r" << 1 << 2 << false << "1-2";
    }
    void findCases()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, term);
        QFETCH(QString, options);
        QFETCH(int, start);
        QFETCH(int, end);
        QFETCH(bool, forward);
        QFETCH(QString, expected);

        FlowTextEdit *editor = pageWith(text);
        QVERIFY(editor);
        Find *find = m_fixture->find;
        find->caseCheck->setChecked(options.contains('c'));
        find->wholeWordCheck->setChecked(options.contains('w'));
        find->wrapCheck->setChecked(options.contains('r'));
        m_fixture->setTerm(term);
        select(editor, start, end);
        // The bar must be open, since the find commands do nothing while it is closed. Opening it
        // can take the selection as the term, so the term and the selection are both set again
        // afterwards.
        m_fixture->trigger(MainWindow::FindReplace);
        m_fixture->setTerm(term);
        select(editor, start, end);
        if (forward)
            m_fixture->trigger(MainWindow::FindNext);
        else
            m_fixture->trigger(MainWindow::FindPrevious);
        QCOMPARE(selectionOf(editor), expected);
    }

    // The find button and Return in the term box follow the direction buttons.
    void findButtonFollowsDirection()
    {
        FlowTextEdit *editor = pageWith("ab ab ab");
        Find *find = m_fixture->find;
        find->showFor();
        m_fixture->setTerm("ab");
        // The middle match is selected, so a step in either direction ends on a different match
        // and shows which way the search went.
        select(editor, 3, 5);
        find->backwardRadio->setChecked(true);
        QVERIFY(!find->forwardRadio->isChecked());
        // Return goes backward from 3-5 to 0-2; the button then goes forward from there to 3-5.
        QTest::keyClick(find->termCombo, Qt::Key_Return);
        QCOMPARE(selectionOf(editor), QString("0-2"));
        find->forwardRadio->setChecked(true);
        find->findButtonClicked();
        QCOMPARE(selectionOf(editor), QString("3-5"));
    }

    void findNextWithTheBarClosedDoesNothing()
    {
        FlowTextEdit *editor = pageWith("ab ab");
        m_fixture->setTerm("ab");
        m_fixture->trigger(MainWindow::FindNext);
        QCOMPARE(selectionOf(editor), QString("-"));
        // The command stops before it records the term, so the history stays empty as well.
        QCOMPARE(m_fixture->find->termCombo->count(), 0);
    }

    // A multi-line selection becomes a term with paragraph separators, which
    // no line holds.
    void multiLineSelectionFindsNothing()
    {
        FlowTextEdit *editor = pageWith("one\ntwo\none\ntwo\n");
        // Seven characters: "one", the line break and "two". The same text stands again at 8, so a
        // search across lines would have moved the selection.
        select(editor, 0, 7);
        m_fixture->trigger(MainWindow::FindReplace);
        QCOMPARE(m_fixture->term(), QString("one") + QChar(QChar::ParagraphSeparator) + "two");
        // Opening on a selection already counts it as a match, so Replace/Find is ready before any
        // find.
        QVERIFY(replaceBar()->replaceFindButton->isEnabled());
        // With wrapping on, the search covers the whole text, yet the selection still stays at
        // 0-7.
        m_fixture->find->wrapCheck->setChecked(true);
        m_fixture->trigger(MainWindow::FindNext);
        QCOMPARE(selectionOf(editor), QString("0-7"));
    }

    // Find/Replace takes the selection as the term and shows both bars.
    void openingTakesTheSelection()
    {
        FlowTextEdit *editor = pageWith("int limit;\n");
        // The word "limit" covers 4 to 9.
        select(editor, 4, 9);
        m_fixture->trigger(MainWindow::FindReplace);
        QCOMPARE(m_fixture->term(), QString("limit"));
        QVERIFY(m_fixture->find->isVisible());
        QVERIFY(replaceBar()->isVisible());
        // The selection the term came from is treated as found, so the editor is attached at once.
        QCOMPARE(m_fixture->find->attachedEditorOf(), editor);
    }

    // Replace/Find acts only on a match just found: a cursor move or a term
    // edit lets go, after which Return in the replacement box does nothing.
    void replaceFindNeedsAFreshMatch_data()
    {
        QTest::addColumn<bool>("moveCursor");
        QTest::newRow("cursor moved") << true;
        QTest::newRow("term edited") << false;
    }
    void replaceFindNeedsAFreshMatch()
    {
        QFETCH(bool, moveCursor);
        FlowTextEdit *editor = pageWith("a a a");
        m_fixture->trigger(MainWindow::FindReplace);
        m_fixture->setTerm("a");
        replaceBar()->replaceCombo->setEditText("b");
        m_fixture->trigger(MainWindow::FindNext);
        // The find has attached the editor; without this check the test could pass with a button
        // that was never enabled.
        QVERIFY(replaceBar()->replaceFindButton->isEnabled());
        if (moveCursor)
            editor->moveCursor(QTextCursor::End);
        else
            m_fixture->setTerm("a ");
        QVERIFY(!replaceBar()->replaceFindButton->isEnabled());
        QVERIFY(!m_fixture->find->attachedEditorOf());
        // The first "a" is selected by hand. In the row where only the cursor moved it equals the
        // term, which shows that a fitting selection is not enough without a find.
        select(editor, 0, 1);
        QTest::keyClick(replaceBar()->replaceCombo, Qt::Key_Return);
        QCOMPARE(editor->toPlainText(), QString("a a a"));
    }

    void replaceFindReplacesAndFindsNext()
    {
        FlowTextEdit *editor = pageWith("a a a");
        m_fixture->trigger(MainWindow::FindReplace);
        m_fixture->setTerm("a");
        replaceBar()->replaceCombo->setEditText("bb");
        m_fixture->trigger(MainWindow::FindNext);
        QCOMPARE(selectionOf(editor), QString("0-1"));
        // Return replaces the match at 0-1 and goes on to the next one. The text has grown by one
        // character, so that match is now at 3-4 instead of 2-3.
        QTest::keyClick(replaceBar()->replaceCombo, Qt::Key_Return);
        QCOMPARE(editor->toPlainText(), QString("bb a a"));
        QCOMPARE(selectionOf(editor), QString("3-4"));
        QVERIFY(replaceBar()->replaceFindButton->isEnabled());
        // The match found by the last replacement is itself fresh, so the button can act again
        // without another find.
        replaceBar()->replaceFindButton->click();
        QCOMPARE(editor->toPlainText(), QString("bb bb a"));
        // Two replacements with the same text leave one entry in the history.
        QCOMPARE(items(replaceBar()->replaceCombo), QStringList({"bb"}));
    }

    // Switching pages lets go of the editor.
    void pageChangeDetaches()
    {
        FlowTextEdit *editor = pageWith("a a");
        m_fixture->trigger(MainWindow::FindReplace);
        m_fixture->setTerm("a");
        m_fixture->trigger(MainWindow::FindNext);
        QCOMPARE(m_fixture->find->attachedEditorOf(), editor);
        m_fixture->write("Source/other.c", "x\n");
        // The newly opened file becomes the current page, which is what detaches the first editor.
        QVERIFY(m_fixture->open("Source/other.c"));
        QVERIFY(!m_fixture->find->attachedEditorOf());
        QVERIFY(!replaceBar()->replaceFindButton->isEnabled());
    }

    // Replace all: every match of the text as it stands, in one change.
    void replaceAll_data()
    {
        QTest::addColumn<QByteArray>("text");
        QTest::addColumn<QString>("term");
        QTest::addColumn<QString>("replacement");
        QTest::addColumn<bool>("wholeWord");
        QTest::addColumn<QString>("expected");

        QTest::newRow("empty replacement removes every match") << QByteArray("abab") << "ab" << "" << false << "";
        // The matches come from the text as it was. Searching the replaced text again would find x
        // in every "xx" and never finish.
        QTest::newRow("replacement holding the term") << QByteArray("x x") << "x" << "xx" << false << "xx xx";
        QTest::newRow("shorter, over lines") << QByteArray("long\nlong long\n") << "long" << "s" << false << "s\ns s\n";
        QTest::newRow("whole words only") << QByteArray("a_x ax x") << "x" << "y" << true << "a_y ax y";
        // The test never sets the case option, so this row relies on it being off in a fresh
        // fixture.
        QTest::newRow("ignoring case") << QByteArray("Ab aB") << "ab" << "c" << false << "c c";
    }
    void replaceAll()
    {
        QFETCH(QByteArray, text);
        QFETCH(QString, term);
        QFETCH(QString, replacement);
        QFETCH(bool, wholeWord);
        QFETCH(QString, expected);

        FlowTextEdit *editor = pageWith(text);
        Find *find = m_fixture->find;
        m_fixture->trigger(MainWindow::FindReplace);
        find->wholeWordCheck->setChecked(wholeWord);
        m_fixture->setTerm(term);
        replaceBar()->replaceCombo->setEditText(replacement);
        // The cursor stands at 1, so a replacement running only from the cursor onward would miss
        // a first match at 0, as in "abab".
        select(editor, 1, 1);
        // The spy starts after the setup, so it counts only what the button does.
        QSignalSpy changes(editor->document(), &QTextDocument::contentsChange);
        replaceBar()->replaceAllButton->click();
        QCOMPARE(editor->toPlainText(), expected);
        // However many matches there are, the document reports one change, and so the single
        // undo() below brings back the whole text.
        QCOMPARE(changes.count(), 1);
        QCOMPARE(items(find->termCombo), QStringList({term}));
        QCOMPARE(items(replaceBar()->replaceCombo), QStringList({replacement}));
        editor->document()->undo();
        QCOMPARE(editor->toPlainText(), QString::fromUtf8(text));
    }

    void replaceAllWithTheTermItselfDoesNothing()
    {
        FlowTextEdit *editor = pageWith("ab ab");
        m_fixture->trigger(MainWindow::FindReplace);
        m_fixture->setTerm("ab");
        replaceBar()->replaceCombo->setEditText("ab");
        QSignalSpy changes(editor->document(), &QTextDocument::contentsChange);
        replaceBar()->replaceAllButton->click();
        // No change signal means the document is not touched at all, rather than rewritten with
        // the same text.
        QCOMPARE(changes.count(), 0);
        QCOMPARE(m_fixture->find->termCombo->count(), 0);
        QCOMPARE(replaceBar()->replaceCombo->count(), 0);
        // The histories are skipped too, in the settings as in the boxes.
        QVERIFY(!PXSettings::instance()->contains("recentSearchList"));
    }

    void replaceAllKeepsTheCursorWhereItWas()
    {
        FlowTextEdit *editor = pageWith("ab ab ab");
        m_fixture->trigger(MainWindow::FindReplace);
        m_fixture->setTerm("ab");
        replaceBar()->replaceCombo->setEditText("");
        // Position 7 is inside the third match, 6-8. The first two matches before it vanish, four
        // characters in all, and the third shrinks to nothing, which leaves the cursor at 2,
        // behind the two remaining spaces.
        select(editor, 7, 7);
        replaceBar()->replaceAllButton->click();
        QCOMPARE(editor->toPlainText(), QString("  "));
        QCOMPARE(editor->textCursor().position(), 2);
    }

    // Without a source page the commands only record their texts.
    void otherPagesOnlyRecordHistory()
    {
        // The fixture has opened only the project, so no source page is current. The bar is opened
        // first because a find with the bar closed records nothing.
        m_fixture->trigger(MainWindow::FindReplace);
        m_fixture->setTerm("main");
        m_fixture->trigger(MainWindow::FindNext);
        replaceBar()->replaceCombo->setEditText("x");
        replaceBar()->replaceAllButton->click();
        // Replace all records the term too, but the find before it has already done so, and the
        // term is not listed twice.
        QCOMPARE(items(m_fixture->find->termCombo), QStringList({"main"}));
        QCOMPARE(items(replaceBar()->replaceCombo), QStringList({"x"}));
    }

    // At most ten entries, newest first, in the box and in the settings; a
    // term the box holds keeps its place.
    void historyCaps_data()
    {
        QTest::addColumn<QString>("key");
        QTest::newRow("search") << "recentSearchList";
        QTest::newRow("replace") << "recentReplaceList";
    }
    void historyCaps()
    {
        QFETCH(QString, key);
        const bool search = key == "recentSearchList";
        // Both histories follow the same rules, so one test body serves either box.
        QComboBox *box = search ? m_fixture->find->termCombo : replaceBar()->replaceCombo;
        m_fixture->trigger(MainWindow::FindReplace);
        auto record = [&](const QString &text) {
            if (search) {
                m_fixture->setTerm(text);
                m_fixture->find->findButtonClicked();
            } else {
                // The term is fixed and differs from every replacement, because Replace all does
                // nothing when the two are equal. No page is open, so only the histories change.
                m_fixture->setTerm(QStringLiteral("term"));
                box->setEditText(text);
                replaceBar()->replaceAllButton->click();
            }
        };
        for (int i = 1; i <= 12; ++i)
            record(QString::number(i));
        // Twelve texts go in and ten stay: 12 down to 3, with 1 and 2 dropped as the oldest.
        QStringList expected;
        for (int i = 12; i >= 3; --i)
            expected << QString::number(i);
        QCOMPARE(items(box), expected);
        QCOMPARE(PXSettings::instance()->value(key).toStringList(), expected);
        // The box already holds 7, so recording it again neither moves it to the top nor pushes 3
        // out.
        record("7");
        QCOMPARE(items(box), expected);
        QCOMPARE(PXSettings::instance()->value(key).toStringList(), expected);
    }

    void historyComesFromTheSettings()
    {
        // The settings are filled before the bars are made. The fixture's own bars already exist
        // by now, so a second window with new bars is needed to see them read.
        PXSettings::instance()->setValue("recentSearchList", QStringList({"new", "old"}));
        PXSettings::instance()->setValue("recentReplaceList", QStringList({"with"}));
        MainWindow window;
        auto *find = Find::install(&window);
        QCOMPARE(items(find->termCombo), QStringList({"new", "old"}));
        // QComboBox makes the first item added to an empty box current, so the text must be
        // cleared for the box to start empty with a history in it.
        QCOMPARE(find->termCombo->currentText(), QString());
        QCOMPARE(items(static_cast<ReplaceWidget *>(find->replaceBar())->replaceCombo), QStringList({"with"}));
    }

    // The scope button switches to the project bar and back; the find bar's
    // close button puts every bar away.
    void scopeAndClose()
    {
        Find *find = m_fixture->find;
        auto *scope = qobject_cast<QToolButton *>(find->scopeButton());
        m_fixture->trigger(MainWindow::FindReplace);
        QCOMPARE(scope->text(), QString("File"));
        QCOMPARE(scope->arrowType(), Qt::DownArrow);
        // Checked means project scope; the button's text and arrow and the project bar must change
        // together with that state.
        scope->click();
        QVERIFY(scope->isChecked());
        QCOMPARE(scope->text(), QString("Project"));
        QCOMPARE(scope->arrowType(), Qt::UpArrow);
        QVERIFY(find->projectBar()->isVisible());
        scope->click();
        QVERIFY(!scope->isChecked());
        QVERIFY(find->projectBar()->isHidden());
        QCOMPARE(scope->text(), QString("File"));

        // The command reaches the project bar without the button, yet the button must end up
        // checked as if it had been clicked.
        m_fixture->trigger(MainWindow::ProjectSearch);
        QVERIFY(scope->isChecked());
        QVERIFY(find->projectBar()->isVisible());
        // The project bar's own close button only leaves project scope, which returns the scope
        // button to "File".
        static_cast<FindOverProject *>(find->projectBar())->closeButton->click();
        QVERIFY(!scope->isChecked());
        QVERIFY(find->projectBar()->isHidden());
        QCOMPARE(scope->text(), QString("File"));

        // Project scope is switched on again, so that closing the find bar has the project bar to
        // put away as well.
        scope->click();
        auto *close = find->findChild<QToolButton *>("closeButton");
        QVERIFY(close);
        close->click();
        QVERIFY(find->isHidden());
        QVERIFY(find->replaceBar()->isHidden());
        QVERIFY(find->projectBar()->isHidden());
        // The scope is reset along with the bars, so the button does not go on showing "Project"
        // for a bar that is hidden.
        QVERIFY(!scope->isChecked());
        QCOMPARE(scope->text(), QString("File"));
    }
};

QTEST_MAIN(FindTest)
#include "tst_Find.moc"
