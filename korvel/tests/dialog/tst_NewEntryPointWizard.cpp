/*
 * Tests the wizard that asks for the name, template, file name and folder of a new entry point, by
 * working its widgets and reading back the preview, the page state and the wizard's results.
 * Before a test runs, a system with one body is opened, its entry point templates are replaced by
 * three known ones, and a wizard is built on that system. Two tests go through DialogPrompt
 * instead, with a handler registered beforehand to answer the modal window. A message left in the
 * fixture's prompt fails the test at cleanup, so a test that expects one has to clear it.
 */
#include "EditorTestSupport.h"
#include "editor/FlowDocument.h"
#include "editor/SourceFile.h"
#include "ModelTestSupport.h"
#include "dialog/NewEntryPointWizard.h"
#include "project/PXMetaAttribute.h"
#include "project/PXMetaTemplate.h"
#include "project/PXSystem.h"
#include "project/PXSystemMetamodel.h"
#include "dialog/DialogPrompt.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QDateTime>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPushButton>
#include <QTextBrowser>
#include <QtTest>

namespace {

// DispatcherBody is the name already taken in the completeness test.
const QByteArray withBody = R"(<?xml version="1.0"?>
<system rtosDir="@RTOS@" version="1.8.0">
    <bodies>
        <body name="DispatcherBody" entryPoint="Dispatcher_main" type="entrypoint"><sourceFiles/></body>
    </bodies>
</system>
)";

// The bar separates the name from the date, so a test can split the generated text and check each
// part alone.
const QString taskBodyText = "%1|%2";
const QString adaTaskText = "-- %1 made %2\n";

// The date part of a generated text, when it is the current date and time.
bool isNow(const QString &date)
{
    // The text form of a date has whole seconds, and time passes between filling and checking, so
    // a difference under 60 seconds in either direction counts as now. Text that is no date, such
    // as an unfilled %2, parses as invalid and fails.
    const QDateTime parsed = QDateTime::fromString(date, Qt::TextDate);
    return parsed.isValid() && qAbs(parsed.secsTo(QDateTime::currentDateTime())) < 60;
}

} // namespace

class TestNewEntryPointWizard : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test calls init before and cleanup after each test function, and again for each row of a
    // _data function, so a row starts with its own fixture and wizard.
    void init();
    void cleanup();
    void page();
    void previewBeforeTyping();
    void typingNamesTheFile();
    void templateWithANameMarkerOnly();
    void filePath_data();
    void filePath();
    void finishNeedsANewNameAndAFileName_data();
    void finishNeedsANewNameAndAFileName();
    void onlyNameCharactersCanBeTyped();
    void longFileNames_data();
    void longFileNames();
    void withoutTemplates();
    void cancelledBrowsingKeepsTheFolder();
    void promptRunsTheWizard();
    void cancelledPromptGivesNothing();

private:
    // Fields are found by their position among the wizard's line edits: 0 is the name, 1 the file
    // name, 2 the folder. A line edit added ahead of one of them would make the tests write into
    // the wrong field.
    QLineEdit *lineEdit(int row) const { return m_wizard->findChildren<QLineEdit *>().at(row); }
    QLineEdit *nameEdit() const { return lineEdit(0); }
    QLineEdit *fileNameEdit() const { return lineEdit(1); }
    QLineEdit *folderEdit() const { return lineEdit(2); }
    QComboBox *templates() const { return m_wizard->findChild<QComboBox *>(); }
    QString preview() const { return m_wizard->findChild<QTextBrowser *>()->toPlainText(); }
    // findText gives -1 for a name that is not offered, which would leave the combo box without a
    // current template.
    void chooseTemplate(const QString &name) { templates()->setCurrentIndex(templates()->findText(name)); }

    std::unique_ptr<EditorFixture> m_fixture;
    std::unique_ptr<PXEntryPointMetaAttribute> m_attribute;
    std::unique_ptr<NewEntryPointWizard> m_wizard;
    // Belongs to the fixture and is valid only until the fixture is reset.
    PXSystem *m_system = nullptr;
};

void TestNewEntryPointWizard::init()
{
    m_fixture = std::make_unique<EditorFixture>();
    QVERIFY(m_fixture->open(withBody));
    m_system = m_fixture->system;
    QHash<QString, PXMetaTemplate *> &table = m_system->metamodel()->templates;
    // The cases below need templates of their own in place of the installation's.
    for (auto it = table.begin(); it != table.end();) {
        if (it.value()->type == "entrypoint") {
            // The table holds plain pointers, so erasing an entry does not free its template. The
            // iterator then continues from what erase returns, as the erased one may no longer be
            // used.
            delete it.value();
            it = table.erase(it);
        } else {
            ++it;
        }
    }
    // This template has no extension of its own, which lets the tests see the wizard fall back to
    // ".c".
    table.insert("Task body", new PXMetaTemplate{"Task body", "entrypoint", "", taskBodyText, "C"});
    table.insert("Ada task", new PXMetaTemplate{"Ada task", "entrypoint", "adb", adaTaskText, "Ada"});
    table.insert("Name only", new PXMetaTemplate{"Name only", "entrypoint", "c", "/* %1 */", ""});
    // Kept in a member so that it outlives the wizard, which is given a plain pointer to it.
    m_attribute = std::make_unique<PXEntryPointMetaAttribute>(
        elementOf("<function name='entrypoint' wizardTitle='New Task Body' wizardSubTitle='Name it'/>"));
    m_wizard = std::make_unique<NewEntryPointWizard>(m_system, nullptr, m_attribute.get());
}

void TestNewEntryPointWizard::cleanup()
{
    // The wizard was built on the fixture's system, so it goes before the fixture does.
    m_wizard.reset();
    QCOMPARE(m_fixture->prompt.calls, QStringList());
    m_fixture.reset();
}

void TestNewEntryPointWizard::page()
{
    QCOMPARE(m_wizard->windowTitle(), QString("New Task Body"));
    QCOMPARE(m_wizard->pageIds().size(), 1);
    QCOMPARE(m_wizard->page(m_wizard->pageIds().first())->title(), QString("Name it"));
    QCOMPARE(folderEdit()->text(), m_system->projectDirectory() + "/Source");
    QStringList offered;
    for (int i = 0; i < templates()->count(); ++i)
        offered << templates()->itemText(i);
    // The templates come from a QHash, whose order is not fixed, so the names are sorted before
    // they are compared.
    offered.sort();
    auto *preview = m_wizard->findChild<QTextBrowser *>();
    auto *document = qobject_cast<FlowDocument *>(preview->document());
    // The preview shows a FlowDocument that stands for no file, hence the empty path.
    QVERIFY(document && document->path().isEmpty());
    QCOMPARE(preview->lineWrapMode(), QTextEdit::NoWrap);
    // The meta-model's "source" and "header" templates are of other types.
    QCOMPARE(offered, (QStringList{"Ada task", "Name only", "Task body"}));
}

void TestNewEntryPointWizard::previewBeforeTyping()
{
    // With no name typed, %1 becomes empty text and %2 stays unfilled: "-- %1 made %2" shows as
    // "--  made %2", with two spaces. The expected text is looked up by the current template
    // because hash order decides which one comes first.
    const QHash<QString, QString> previews{{"Ada task", "--  made %2\n"}, {"Task body", "|%2"}, {"Name only", "/*  */"}};
    QCOMPARE(preview(), previews.value(templates()->currentText()));
    QCOMPARE(fileNameEdit()->text(), templates()->currentText() == "Ada task" ? QString(".adb") : QString(".c"));
    QVERIFY(!m_wizard->findChild<NewEntryPointEntrypointPage *>()->isComplete());
}

void TestNewEntryPointWizard::typingNamesTheFile()
{
    chooseTemplate("Ada task");
    // Key clicks pass through the field's validator and count as user edits, which setText does
    // not.
    QTest::keyClicks(nameEdit(), "Pump");
    QCOMPARE(fileNameEdit()->text(), QString("Pump.adb"));
    QVERIFY(preview().startsWith("-- Pump made "));
    // "-- Pump made " is 13 characters long (3 + 4 + 6), so the date starts at index 13; trimmed
    // drops the line break after it.
    QVERIFY(isNow(preview().mid(13).trimmed()));

    chooseTemplate("Task body");
    // Choosing another template after typing renames the file too: Pump.adb becomes Pump.c.
    QCOMPARE(fileNameEdit()->text(), QString("Pump.c"));
    const QStringList parts = preview().split('|');
    QCOMPARE(parts.first(), QString("Pump"));
    QVERIFY(isNow(parts.last()));
    // The date in the file text is compared with the clock and not with the preview, since the two
    // may have been filled at different seconds.
    const QStringList generated = m_wizard->fileText().split('|');
    QCOMPARE(generated.first(), QString("Pump"));
    QVERIFY(isNow(generated.last()));
    QCOMPARE(m_wizard->entryPointName(), QString("Pump"));
    QCOMPARE(m_wizard->selectedTemplate(), m_system->metamodel()->templates.value("Task body"));
}

void TestNewEntryPointWizard::templateWithANameMarkerOnly()
{
    chooseTemplate("Name only");
    QTest::keyClicks(nameEdit(), "Pump");
    // A text without %2 still gets its name, and no date is added to it.
    QCOMPARE(preview(), QString("/* Pump */"));
    QCOMPARE(m_wizard->fileText(), QString("/* Pump */"));
    QCOMPARE(m_wizard->selectedTemplate()->language, QString());
}

void TestNewEntryPointWizard::filePath_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<QString>("expected");
    // The template's extension is appended unless the file name already ends in exactly that,
    // letter case included. Another extension is kept and not replaced, so pump.h gives pump.h.c.
    QTest::newRow("no extension") << "pump" << "pump.c";
    QTest::newRow("with extension") << "pump.c" << "pump.c";
    QTest::newRow("other letter case") << "pump.C" << "pump.C.c";
    QTest::newRow("other extension") << "pump.h" << "pump.h.c";
}

void TestNewEntryPointWizard::filePath()
{
    QFETCH(QString, fileName);
    QFETCH(QString, expected);
    chooseTemplate("Task body");
    // Set after the template is chosen, because choosing one rewrites the file name.
    fileNameEdit()->setText(fileName);
    folderEdit()->setText("/work/project/Source/Tasks");
    // The path is joined from the text of the two fields; the test does not create the folder.
    QCOMPARE(m_wizard->filePath(), "/work/project/Source/Tasks/" + expected);
}

void TestNewEntryPointWizard::finishNeedsANewNameAndAFileName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("complete");
    QTest::newRow("no name") << "" << "x.c" << false;
    QTest::newRow("name of a body") << "DispatcherBody" << "x.c" << false;
    QTest::newRow("new name") << "Pump" << "x.c" << true;
    QTest::newRow("no file name") << "Pump" << "" << false;
}

void TestNewEntryPointWizard::finishNeedsANewNameAndAFileName()
{
    QFETCH(QString, name);
    QFETCH(QString, fileName);
    QFETCH(bool, complete);
    // A QWizard starts its first page when it is shown, and the state of the Finish button follows
    // the current page, so the button check needs this.
    m_wizard->show();
    nameEdit()->setText(name);
    // Set after the name, so that a file name made from the name cannot replace the one under
    // test.
    fileNameEdit()->setText(fileName);
    QCOMPARE(m_wizard->findChild<NewEntryPointEntrypointPage *>()->isComplete(), complete);
    QCOMPARE(m_wizard->button(QWizard::FinishButton)->isEnabled(), complete);
}

void TestNewEntryPointWizard::onlyNameCharactersCanBeTyped()
{
    // The space, hyphen and dot are dropped one by one while the characters around them still
    // arrive.
    QTest::keyClicks(nameEdit(), "Pump 2-b.c");
    QCOMPARE(m_wizard->entryPointName(), QString("Pump2bc"));
}

// The file is refused, with a message, when the name of the temporary file
// that the source editor writes beside it while saving it (".<name>.korvel-save-XXXXXX")
// would pass the 255 bytes of a file name.
void TestNewEntryPointWizard::longFileNames_data()
{
    QTest::addColumn<QString>("fileName");
    QTest::addColumn<bool>("fits");
    // The temporary name adds 20 bytes, the leading dot and the 19 of ".korvel-save-XXXXXX". Here
    // 232 + 2 + 20 = 254; the longest name that fits has 235 bytes.
    QTest::newRow("254 bytes") << QString(232, 'p') + ".c" << true;
    QTest::newRow("255 bytes") << QString(233, 'p') + ".c" << true;
    QTest::newRow("256 bytes") << QString(234, 'p') + ".c" << false;
    // The limit applies to the name with its extension added: 234 + 2 + 20 = 256.
    QTest::newRow("256 bytes, extension added") << QString(234, 'p') << false;
    // Bytes are counted, not characters: 116 letters of two bytes and "p.c" make 235, so 255 with
    // the addition.
    QTest::newRow("255 bytes in two-byte letters") << QString(116, QChar(0x00fc)) + "p.c" << true;
    QTest::newRow("256 bytes in two-byte letters") << QString(117, QChar(0x00fc)) + ".c" << false;
}

void TestNewEntryPointWizard::longFileNames()
{
    QFETCH(QString, fileName);
    QFETCH(bool, fits);
    chooseTemplate("Task body");
    QTest::keyClicks(nameEdit(), "Pump");
    fileNameEdit()->setText(fileName);
    auto *page = m_wizard->findChild<NewEntryPointEntrypointPage *>();
    // Length does not keep the page from being complete; it is checked when the page is validated,
    // where the message can be shown.
    QVERIFY(page->isComplete());
    QCOMPARE(page->validatePage(), fits);
    if (fits) {
        // A file taken can be saved as the source editor saves it.
        QVERIFY(QDir().mkpath(folderEdit()->text()));
        // An empty string from write means success. The folder has to exist first, hence the
        // mkpath above.
        QCOMPARE(SourceFile().write(m_wizard->filePath(), "text"), QString());
    }
    // Taken from the wizard's path and not from the row, so that an added extension is counted.
    const QString file = QFileInfo(m_wizard->filePath()).fileName();
    const int bytes = file.toUtf8().size();
    // For a refused name of 236 bytes the message names 236 and 256, and quotes the first 40
    // characters of the name.
    QCOMPARE(m_fixture->prompt.calls,
             fits ? QStringList()
                  : QStringList{QString("warning|Korvel|The file name %1... is too long (%2 bytes): the longest file "
                                        "name made from it, .<name>.korvel-save-XXXXXX, would have %3 bytes, and a "
                                        "file name can have at most 255. The name can have at most 235 bytes.")
                                    .arg(file.left(40), QString::number(bytes), QString::number(bytes + 20))});
    // The expected warning is removed here, otherwise cleanup would report it as a stray message.
    m_fixture->prompt.calls.clear();
}

void TestNewEntryPointWizard::withoutTemplates()
{
    // No template has the type isr_body, so the wizard has nothing to offer.
    PXEntryPointMetaAttribute handler(elementOf("<function name='handler' fileTemplateType='isr_body'/>"));
    m_wizard = std::make_unique<NewEntryPointWizard>(m_system, nullptr, &handler);
    QCOMPARE(templates()->count(), 0);
    QVERIFY(!m_wizard->selectedTemplate());
    QCOMPARE(preview(), QString());
    QCOMPARE(fileNameEdit()->text(), QString(".c"));
    QTest::keyClicks(nameEdit(), "I");
    QCOMPARE(fileNameEdit()->text(), QString("I.c"));
    // A template is not required to finish: the name and the fallback file name I.c are enough.
    QCOMPARE(m_wizard->findChild<NewEntryPointEntrypointPage *>()->isComplete(), true);
}

void TestNewEntryPointWizard::cancelledBrowsingKeepsTheFolder()
{
    m_wizard->show();
    const QString folder = folderEdit()->text();
    QString title;
    // Registered before the click, because the click returns only after the file dialog has
    // closed. The title is noted inside and compared afterwards, so a dialog that never opened
    // fails the test as well.
    driveNextModal<QFileDialog>([&title](QFileDialog *dialog) {
        title = dialog->windowTitle();
        dialog->reject();
    });
    for (QPushButton *button : m_wizard->findChildren<QPushButton *>()) {
        if (button->text() == "Browse")
            button->click();
    }
    QCOMPARE(title, QString("Project Location"));
    QCOMPARE(folderEdit()->text(), folder);
}

void TestNewEntryPointWizard::promptRunsTheWizard()
{
    // A real DialogPrompt is called directly; the fixture's prompt only records messages.
    DialogPrompt prompt;
    driveNextModal<QWizard>([](QWizard *wizard) {
        auto *comboBox = wizard->findChild<QComboBox *>();
        // Chosen explicitly, since the template that is current at the start depends on hash
        // order.
        comboBox->setCurrentIndex(comboBox->findText("Task body"));
        QTest::keyClicks(wizard->findChildren<QLineEdit *>().first(), "Pump");
        wizard->button(QWizard::FinishButton)->click();
    });
    const std::optional<PXNewEntryPoint> result = prompt.newEntryPoint(m_system, nullptr, m_attribute.get());
    QVERIFY(result);
    QCOMPARE(result->name, QString("Pump"));
    QCOMPARE(result->filePath, m_system->projectDirectory() + "/Source/Pump.c");
    QVERIFY(result->fileText.startsWith("Pump|"));
    QCOMPARE(result->templateLanguage, QString("C"));
    // The wizard itself creates nothing.
    QVERIFY(!QFile::exists(result->filePath));
    QVERIFY(!m_system->hasBody("Pump"));
}

void TestNewEntryPointWizard::cancelledPromptGivesNothing()
{
    DialogPrompt prompt;
    driveNextModal<QWizard>([](QWizard *wizard) {
        QTest::keyClicks(wizard->findChildren<QLineEdit *>().first(), "Pump");
        wizard->button(QWizard::CancelButton)->click();
    });
    // Cancelling gives an empty optional even though a valid name had been typed.
    QVERIFY(!prompt.newEntryPoint(m_system, nullptr, m_attribute.get()));
}

QTEST_MAIN(TestNewEntryPointWizard)
#include "tst_NewEntryPointWizard.moc"
