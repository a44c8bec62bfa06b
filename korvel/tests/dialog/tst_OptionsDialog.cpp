// The Options dialog: what a first run shows, the pages, the tab width it
// refuses, storing everything at once or nothing, and the two browse buttons.
#include "PromptRecorder.h"
#include "dialog/OptionsDialog.h"
#include "project/PXSettings.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDialogButtonBox>
#include <QDir>
#include <QFontMetricsF>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QStackedLayout>
#include <QStyle>
#include <QToolButton>
#include <QTreeWidget>
#include <QtTest>

// Edits an Options dialog through its child widgets, presses OK or Cancel and then compares what
// reached the PXSettings singleton. Around each test init() and cleanup() empty those settings,
// which would otherwise carry over from one test to the next. The checks on storing read raw keys
// through stored(), where an invalid QVariant means that nothing was written. The prompt recorder
// answers the file, folder and font questions: with no answer queued, a browse button behaves as
// if cancelled.
class TestOptionsDialog : public QObject
{
    Q_OBJECT

    std::unique_ptr<PromptRecorder> m_prompt;
    std::unique_ptr<OptionsDialog> m_dialog;

    template <typename Widget>
    Widget *named(const char *name) const
    {
        // Both the object name and the widget type must match, or findChild() returns null and the
        // assertion stops the test.
        Widget *found = m_dialog->findChild<Widget *>(QLatin1String(name));
        Q_ASSERT(found);
        return found;
    }
    QLineEdit *fontField() const { return named<QLineEdit>("fontField"); }
    QLineEdit *tabWidthField() const { return named<QLineEdit>("tabWidthField"); }
    QLineEdit *makeField() const { return named<QLineEdit>("makeField"); }
    QLineEdit *projectDirField() const { return named<QLineEdit>("projectDirField"); }
    QComboBox *chooser(int index) const { return named<QComboBox>(index == 0 ? "startupChooser" : "buildChooser"); }
    QCheckBox *showErrors() const { return named<QCheckBox>("showErrorBox"); }
    QToolButton *fontButton() const { return named<QToolButton>("fontButton"); }
    QToolButton *makeButton() const { return named<QToolButton>("makeButton"); }
    QToolButton *projectDirButton() const { return named<QToolButton>("projectDirButton"); }
    void pressOk() const { m_dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Ok)->click(); }
    void pressCancel() const { m_dialog->findChild<QDialogButtonBox *>()->button(QDialogButtonBox::Cancel)->click(); }
    QVariant stored(const char *key) const { return PXSettings::instance()->value(QLatin1String(key)); }

private slots:
    void init()
    {
        PXSettings::instance()->clear();
        m_prompt = std::make_unique<PromptRecorder>();
        // The dialog reads the settings while it is constructed, so they have to be cleared before
        // this line for a first run to show.
        m_dialog = std::make_unique<OptionsDialog>(nullptr);
        m_dialog->show();
    }
    void cleanup()
    {
        m_dialog.reset();
        m_prompt.reset();
        PXSettings::instance()->clear();
    }

    void firstRunDefaults()
    {
        QCOMPARE(m_dialog->windowTitle(), QString("Options"));
        QCOMPARE(chooser(0)->currentText(), QString("Load last loaded project"));
        QCOMPARE(chooser(1)->currentText(), QString("No, prompt user"));
        QCOMPARE(fontField()->text(), QString("Courier New 12"));
        QVERIFY(fontField()->isReadOnly());
        QCOMPARE(tabWidthField()->text(), QString("4"));
        QVERIFY(!showErrors()->isChecked());
        // Compared with the getters and not with literals: the settings are empty here, so these
        // are the fallback values PXSettings itself supplies.
        QCOMPARE(makeField()->text(), PXSettings::instance()->make());
        QCOMPARE(projectDirField()->text(), PXSettings::instance()->defaultProjectDir());
        QCOMPARE(m_dialog->layout()->sizeConstraint(), QLayout::SetFixedSize);
    }

    void eachPageNameShowsItsPage()
    {
        auto *list = m_dialog->findChild<QTreeWidget *>();
        auto *stack = m_dialog->findChild<QStackedLayout *>();
        QCOMPARE(list->topLevelItemCount(), 3);
        QCOMPARE(stack->currentIndex(), 0);
        const QStringList names{"User Interface", "Editor", "Compile/Build System"};
        // The stack starts on page 0, so row 2 comes first: each step then has to change the page,
        // and a list that is not connected fails at once.
        for (int row : {2, 0, 1}) {
            list->setCurrentItem(list->topLevelItem(row));
            QCOMPARE(list->topLevelItem(row)->text(0), names.at(row));
            QCOMPARE(stack->currentIndex(), row);
        }
        list->setCurrentItem(list->topLevelItem(1));
        // isVisible() also asks the ancestors, so it needs the dialog shown by init() and turns
        // false for a field on a page that is not current.
        QVERIFY(tabWidthField()->isVisible());
        QVERIFY(!makeField()->isVisible());
    }

    // The page list is as wide as its names: each is shown whole, though laid
    // out in fractions of a pixel.
    void pageNamesAreShownWhole()
    {
        auto *list = m_dialog->findChild<QTreeWidget *>();
        QVERIFY(QTest::qWaitForWindowExposed(m_dialog.get()));
        // The item delegate keeps the focus frame margin plus one pixel free on either side of a
        // text; a margin of 2 makes 2 * (2 + 1) = 6 pixels.
        const int margins = 2 * (list->style()->pixelMetric(QStyle::PM_FocusFrameHMargin, nullptr, list) + 1);
        for (int row = 0; row < list->topLevelItemCount(); ++row) {
            QTreeWidgetItem *item = list->topLevelItem(row);
            // Clipped to the viewport, because a column wider than the visible area would
            // otherwise pass although its text is cut off.
            const QRect cell = list->visualItemRect(item).intersected(list->viewport()->rect());
            // The fractional metrics matter: a text 80.4 pixels wide with margins of 6 needs 86.4,
            // so a cell of 86 fails, where a width rounded to 80 would pass.
            QVERIFY2(QFontMetricsF(list->font()).horizontalAdvance(item->text(0)) + margins <= cell.width(),
                     qPrintable(item->text(0)));
        }
    }

    void tabWidth_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("accepted");
        QTest::addColumn<QString>("warning");
        const QString positive = "Value of tabulation width must be positive number";
        const QString tooWide = "Value of tabulation width must be at most 32";
        QTest::newRow("zero") << "0" << false << positive;
        QTest::newRow("negative") << "-3" << false << positive;
        QTest::newRow("not a number") << "four" << false << positive;
        QTest::newRow("empty") << "" << false << positive;
        QTest::newRow("eight") << "8" << true << QString();
        QTest::newRow("one") << "1" << true << QString();
        QTest::newRow("the widest") << "32" << true << QString();
        QTest::newRow("one wider") << "33" << false << tooWide;
        // Fits into an int, whose largest value is 2147483647, so it is refused for its size; the
        // next row does not fit and gets the same warning as text that is no number.
        QTest::newRow("two thousand million") << "2000000000" << false << tooWide;
        QTest::newRow("beyond an int") << "99999999999" << false << positive;
    }
    void tabWidth()
    {
        QFETCH(QString, text);
        QFETCH(bool, accepted);
        QFETCH(QString, warning);
        // Three other settings are changed as well, so that a refusal coming after part of them
        // had been stored would be noticed below.
        makeField()->setText("/usr/bin/gmake");
        showErrors()->setChecked(true);
        chooser(0)->setCurrentIndex(0);
        tabWidthField()->setText(text);
        QSignalSpy fontChanged(PXSettings::instance(), &PXSettings::fontChanged);
        // Has to be registered before OK is pressed. It also checks the text: QtTest fails a test
        // whose announced message never arrives.
        if (!accepted)
            QTest::ignoreMessage(QtWarningMsg, qPrintable(warning));
        pressOk();
        QCOMPARE(m_dialog->isVisible(), !accepted);
        QCOMPARE(fontChanged.count(), accepted ? 1 : 0);
        // A refused width stores nothing at all.
        QCOMPARE(stored("Make"), accepted ? QVariant("/usr/bin/gmake") : QVariant());
        QCOMPARE(stored("ShowError").isValid(), accepted);
        QCOMPARE(stored("StartupAction"), accepted ? QVariant(0) : QVariant());
        QCOMPARE(stored("TabSpacer"), accepted ? QVariant(text.toInt()) : QVariant());
        if (!accepted) {
            // A refusal leaves the dialog open, so Cancel still has to close it; the empty key
            // list then covers the settings not checked by name.
            pressCancel();
            QVERIFY(!m_dialog->isVisible());
            QCOMPARE(PXSettings::instance()->allKeys(), QStringList());
        }
    }

    void okWithoutChangesStoresEverySetting()
    {
        QSignalSpy fontChanged(PXSettings::instance(), &PXSettings::fontChanged);
        pressOk();
        // The font signal comes once per OK, even though the font was not touched.
        QCOMPARE(fontChanged.count(), 1);
        QStringList keys = PXSettings::instance()->allKeys();
        keys.sort();
        QCOMPARE(keys, QStringList({"BuildDontAsk", "DefaultProjectDir", "Font", "FontName", "Make", "ShowError",
                                    "StartupAction", "TabSpacer"}));
        QCOMPARE(stored("TabSpacer"), QVariant(4));
        // The numbers belong to the first-run choices: 0 here is "No, prompt user", 1 below is
        // "Load last loaded project".
        QCOMPARE(stored("BuildDontAsk"), QVariant(0));
        QCOMPARE(stored("StartupAction"), QVariant(1));
    }

    void projectDirectoryIsStoredAbsolute_data()
    {
        QTest::addColumn<QString>("text");
        QTest::addColumn<QString>("absolute");
        // An empty field means the current directory, and a relative one is resolved against it:
        // run in /work, "projects" is stored as /work/projects.
        QTest::newRow("empty") << "" << QDir::currentPath();
        QTest::newRow("relative") << "projects" << QDir::currentPath() + "/projects";
        QTest::newRow("absolute") << "/tmp/p" << "/tmp/p";
    }
    void projectDirectoryIsStoredAbsolute()
    {
        QFETCH(QString, text);
        QFETCH(QString, absolute);
        projectDirField()->setText(text);
        pressOk();
        QCOMPARE(stored("DefaultProjectDir").toString(), absolute);
    }

    void cancelStoresNothing()
    {
        makeField()->setText("/other/make");
        pressCancel();
        QVERIFY(!m_dialog->isVisible());
        QCOMPARE(PXSettings::instance()->allKeys(), QStringList());
    }

    void browseButtonsFillTheirFields()
    {
        const QString make = makeField()->text();
        const QString folder = projectDirField()->text();
        // No choices are queued yet, so both clicks count as cancelled and must leave the fields
        // as they were.
        makeButton()->click();
        projectDirButton()->click();
        QCOMPARE(makeField()->text(), make);
        QCOMPARE(projectDirField()->text(), folder);
        m_prompt->choices << "/opt/bin/make" << "/home/work";
        makeButton()->click();
        projectDirButton()->click();
        QCOMPARE(makeField()->text(), QString("/opt/bin/make"));
        QCOMPARE(projectDirField()->text(), QString("/home/work"));
        // Calls 0 and 1 come from the cancelled clicks: the file question starts in the current
        // directory, the folder question in the folder shown in its field.
        QCOMPARE(m_prompt->calls.at(0), "file|Open File|" + QDir::currentPath());
        QCOMPARE(m_prompt->calls.at(1), "folder|Project Location|" + folder);
    }

    void aConfirmedFontIsShownAndStored()
    {
        QFont chosen("DejaVu Sans Mono");
        chosen.setPointSize(15);
        fontButton()->click();
        QCOMPARE(fontField()->text(), QString("Courier New 12"));
        m_prompt->fontChoices << chosen;
        fontButton()->click();
        // Both questions name the family held by the settings, which is still the old one, because
        // a chosen font stays in the dialog until OK.
        QCOMPARE(m_prompt->calls, QStringList({"font|" + PXSettings::instance()->font().family(),
                                               "font|" + PXSettings::instance()->font().family()}));
        QCOMPARE(fontField()->text(), QString("DejaVu Sans Mono 15"));
        QVERIFY(!stored("Font").isValid());
        pressOk();
        QCOMPARE(stored("FontName"), QVariant("DejaVu Sans Mono 15"));
        QCOMPARE(PXSettings::instance()->font().pointSize(), 15);
    }

    void aStoredTabWidthBelowOneReadsAsOne()
    {
        // Goes through setter and getter together, so it holds whether the limit is applied on
        // writing or on reading.
        PXSettings::instance()->setTabSpacer(0);
        QCOMPARE(PXSettings::instance()->tabSpacer(), 1);
        PXSettings::instance()->setTabSpacer(6);
        QCOMPARE(PXSettings::instance()->tabSpacer(), 6);
    }

    // A width stored out of bounds (by an older version, or by hand) shows as
    // the editor holds it, so that OK is not refused for a value never typed.
    void aStoredWidthOutOfBoundsShowsAsHeld_data()
    {
        QTest::addColumn<QVariant>("stored");
        QTest::addColumn<QString>("shown");
        QTest::newRow("two thousand million") << QVariant(2000000000) << "32";
        QTest::newRow("zero") << QVariant(0) << "1";
        QTest::newRow("six") << QVariant(6) << "6";
    }
    void aStoredWidthOutOfBoundsShowsAsHeld()
    {
        QFETCH(QVariant, stored);
        QFETCH(QString, shown);
        // Written under the raw key, past setTabSpacer(), so that the value out of bounds really
        // is in the store.
        PXSettings::instance()->setValue("TabSpacer", stored);
        // A dialog of its own, because the one from init() was built before the value was stored.
        OptionsDialog dialog(nullptr);
        QCOMPARE(dialog.findChild<QLineEdit *>("tabWidthField")->text(), shown);
    }
};

QTEST_MAIN(TestOptionsDialog)
#include "tst_OptionsDialog.moc"
