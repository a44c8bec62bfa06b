// The new-file wizard: its name and guard rules, the templates it offers, when it
// may finish, the folder it makes the file in, and the prompt that runs it.
#include "PromptRecorder.h"
#include "dialog/NewFileWizard.h"
#include "project/PXMetaTemplate.h"
#include "project/PXProject.h"
#include "project/PXSystem.h"
#include "project/PXSystemMetamodel.h"

#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListView>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// The tests work on a small project written to a temporary folder, with a PromptRecorder standing
// in for the folder dialog. That folder belongs to the test object and lasts for the whole run, so
// files made by one test are still there for the next, while the project, recorder and wizard are
// made anew.
class TestNewFileWizard : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void nameWithExtension_data();
    void nameWithExtension();
    void includeGuard_data();
    void includeGuard();
    void fillTemplate_data();
    void fillTemplate();
    void offersTheFileTemplatesOnly();
    void clickingATemplateNamesTheFileAndFillsTheText();
    void finishNeedsANewName_data();
    void finishNeedsANewName();
    void onlyLettersDigitsAndDotsCanBeTyped();
    void browsingChangesTheTargetFolderOnly();
    void withoutTemplatesItCannotFinish();

private:
    // The first line edit is the file name and the second the folder; the tests rely on that
    // order.
    QLineEdit *nameEdit() const { return m_wizard->findChildren<QLineEdit *>().at(0); }
    QLineEdit *folderEdit() const { return m_wizard->findChildren<QLineEdit *>().at(1); }
    QListView *list() const { return m_wizard->findChild<QListView *>(); }
    NewFilePage *page() const { return m_wizard->findChild<NewFilePage *>(); }
    // Makes the template of that name the list's current row and clicks it.
    void clickTemplate(const QString &name);

    QTemporaryDir m_dir;
    std::unique_ptr<PromptRecorder> m_prompt;
    std::unique_ptr<PXProject> m_project;
    std::unique_ptr<NewFileWizard> m_wizard;
};

void TestNewFileWizard::init()
{
    // Made before the project and wizard and released after them, so it is there for as long as
    // either could prompt.
    m_prompt = std::make_unique<PromptRecorder>();
    QDir(m_dir.path()).mkpath(QStringLiteral("Include"));
    QDir(m_dir.path()).mkpath(QStringLiteral("Source"));
    QFile project(m_dir.filePath(QStringLiteral("p.tnx")));
    QVERIFY(project.open(QIODevice::WriteOnly));
    project.write("<project systemRelativePath=\"p.system\"/>\n");
    // Closing writes the buffered text out, so that load below reads a whole file.
    project.close();
    QFile system(m_dir.filePath(QStringLiteral("p.system")));
    QVERIFY(system.open(QIODevice::WriteOnly));
    // SAMPLE_RTOS_DIR expands to a string literal that the compiler joins with its neighbours.
    system.write("<system rtosDir=\"" SAMPLE_RTOS_DIR "\" version=\"1.8.0\"/>\n");
    system.close();
    m_project = std::make_unique<PXProject>();
    QVERIFY(m_project->load(m_dir.filePath(QStringLiteral("p.tnx"))));
    m_wizard = std::make_unique<NewFileWizard>(m_project.get(), nullptr);
}

void TestNewFileWizard::cleanup()
{
    // Released in the reverse order of their making, as the wizard holds on to a project it does
    // not own.
    m_wizard.reset();
    m_project.reset();
    m_prompt.reset();
}

void TestNewFileWizard::clickTemplate(const QString &name)
{
    // The rows show the name with its extension, as in "Header file (.h)", so the start of the
    // text is matched. "Source file" does not find "C++ source file (.cpp)", which begins
    // differently.
    const QModelIndexList found = list()->model()->match(list()->model()->index(0, 0), Qt::DisplayRole, name, 1,
                                                         Qt::MatchStartsWith);
    QVERIFY2(!found.isEmpty(), qPrintable(name));
    list()->setCurrentIndex(found.first());
    // Changing the current row does not emit the view's clicked signal, so the page's slot is
    // called by name. The call returns false if the slot is renamed or takes another argument
    // type, and the test then fails here.
    QVERIFY(QMetaObject::invokeMethod(page(), "itemClicked", Q_ARG(QModelIndex, found.first())));
}

void TestNewFileWizard::nameWithExtension_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("result");
    QTest::newRow("no dot") << "uart" << ".h" << "uart.h";
    // Whatever follows the last dot is replaced, so main.cpp becomes main.c. A name that already
    // ends in the extension stays as it is, and a name without a dot has it appended.
    QTest::newRow("other extension") << "main.cpp" << ".c" << "main.c";
    QTest::newRow("last dot on") << "my.driver" << ".c" << "my.c";
    QTest::newRow("already there") << "a.b.h" << ".h" << "a.b.h";
    // The comparison is case-sensitive: ".H" is not ".h" and is replaced by it.
    QTest::newRow("case counts") << "x.H" << ".h" << "x.h";
    QTest::newRow("empty") << "" << ".c" << ".c";
}

void TestNewFileWizard::nameWithExtension()
{
    QFETCH(QString, name);
    QFETCH(QString, extension);
    QFETCH(QString, result);
    QCOMPARE(NewFilePage::nameWithExtension(name, extension), result);
}

void TestNewFileWizard::includeGuard_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("extension");
    QTest::addColumn<QString>("guard");
    // The extension is taken off, the rest is put in upper case and set between "__" and "_H__":
    // uart.h gives UART and then __UART_H__.
    QTest::newRow("header") << "uart.h" << ".h" << "__UART_H__";
    // The ending is _H__ for a source file as well; it does not follow the extension.
    QTest::newRow("c++ source") << "x.cpp" << ".cpp" << "__X_H__";
    QTest::newRow("inner dot") << "a.b.h" << ".h" << "__A.B_H__";
    QTest::newRow("mixed case") << "SpiBus.c" << ".c" << "__SPIBUS_H__";
}

void TestNewFileWizard::includeGuard()
{
    QFETCH(QString, name);
    QFETCH(QString, extension);
    QFETCH(QString, guard);
    QCOMPARE(NewFilePage::includeGuard(name, extension), guard);
}

void TestNewFileWizard::fillTemplate_data()
{
    // A fixed time, the same as in the test below, keeps the expected text independent of the
    // clock.
    const QDateTime now(QDate(2024, 3, 5), QTime(14, 7, 9));
    const QString date = now.toString(Qt::TextDate);
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("filled");
    // The date goes to the lowest numbered marker and the guard to the next, at each place where
    // that marker occurs.
    QTest::newRow("date and guard") << "/* %1 */ %2 %2" << "/* " + date + " */ __G_H__ __G_H__";
    QTest::newRow("only %1") << "%1;" << date + ";";
    // With %2 as the lowest marker present, the date lands there and no place is left for the
    // guard.
    QTest::newRow("only %2 takes the date") << "[%2]" << "[" + date + "]";
    QTest::newRow("no marker") << "plain" << "plain";
    QTest::newRow("empty") << "" << "";
}

void TestNewFileWizard::fillTemplate()
{
    QFETCH(QString, text);
    QFETCH(QString, filled);
    QCOMPARE(NewFilePage::fillTemplate(text, QDateTime(QDate(2024, 3, 5), QTime(14, 7, 9)), "__G_H__"), filled);
}

void TestNewFileWizard::offersTheFileTemplatesOnly()
{
    QCOMPARE(m_wizard->windowTitle(), QString("New File"));
    QStringList offered;
    for (int row = 0; row < list()->model()->rowCount(); ++row)
        offered << list()->model()->index(row, 0).data().toString();
    // Sorted because the order of the template table is not fixed.
    offered.sort();
    QCOMPARE(offered, QStringList({"C++ source file (.cpp)", "Header file (.h)", "Source file (.c)"}));
    // The first row is current from the start, so a template is selected before anything is
    // clicked.
    QCOMPARE(list()->currentIndex().row(), 0);
    QCOMPARE(list()->viewMode(), QListView::IconMode);
    for (int row = 0; row < list()->model()->rowCount(); ++row)
        QVERIFY(!list()->model()->index(row, 0).data(Qt::DecorationRole).value<QIcon>().isNull());
    QCOMPARE(folderEdit()->text(), QDir::toNativeSeparators(m_project->projectDirectory()));
}

void TestNewFileWizard::clickingATemplateNamesTheFileAndFillsTheText()
{
    nameEdit()->setText("uart");
    clickTemplate("Header file");
    // The click puts the template's extension on the name already typed.
    QCOMPARE(nameEdit()->text(), QString("uart.h"));
    const QStringList lines = m_wizard->text().split('\n');
    QVERIFY(lines.at(0).startsWith("/* Created "));
    const QDateTime date = QDateTime::fromString(lines.at(0).mid(11, lines.at(0).size() - 14), Qt::TextDate);
    QVERIFY(date.isValid());
    QVERIFY(qAbs(date.secsTo(QDateTime::currentDateTime())) < 60);
    // The last, empty element comes from the line break that ends the text.
    QCOMPARE(lines.mid(1), QStringList({"#ifndef __UART_H__", "#define __UART_H__", "", "#endif /* __UART_H__ */", ""}));
    // The new header goes into the project folder itself, not into Include.
    QCOMPARE(m_wizard->filePath(), m_project->projectDirectory() + "/uart.h");

    // Finish applies the current template again, whatever was clicked last.
    clickTemplate("Source file");
    QCOMPARE(nameEdit()->text(), QString("uart.c"));
    QVERIFY(page()->validatePage());
    QVERIFY(m_wizard->text().endsWith("#include <L1_api.h>\n"));
}

void TestNewFileWizard::finishNeedsANewName_data()
{
    QTest::addColumn<QString>("templateName");
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("complete");
    QTest::newRow("new header") << "Header file" << "spi" << true;
    QTest::newRow("header in Include") << "Header file" << "uart" << false;
    QTest::newRow("same name, source") << "Source file" << "uart" << true;
    // The source template turns main.h into main.c, and that file exists in Source.
    QTest::newRow("source in Source") << "Source file" << "main.h" << false;
    QTest::newRow("empty") << "Source file" << "" << false;
    // The name already ends in the extension, so it stays ".h" and is refused for its leading dot.
    QTest::newRow("leading dot") << "Header file" << ".h" << false;
}

void TestNewFileWizard::finishNeedsANewName()
{
    QFETCH(QString, templateName);
    QFETCH(QString, name);
    QFETCH(bool, complete);
    // Opening for writing creates the empty file, and the temporary QFile closes it at the end of
    // the statement.
    QFile(m_dir.filePath("Include/uart.h")).open(QIODevice::WriteOnly);
    QFile(m_dir.filePath("Source/main.c")).open(QIODevice::WriteOnly);
    // The template comes first, so the name set afterwards keeps its bare form. The page has to
    // work out the extension itself: "uart" counts as uart.h with the header template and as
    // uart.c with the source one.
    clickTemplate(templateName);
    nameEdit()->setText(name);
    // An empty name becomes the bare extension, which starts with a dot.
    QCOMPARE(page()->isComplete(), complete);
}

void TestNewFileWizard::onlyLettersDigitsAndDotsCanBeTyped()
{
    nameEdit()->setFocus();
    // The dot gets through here, as a file name needs it, while the underscore, slash, hyphen and
    // space do not.
    QTest::keyClicks(nameEdit(), "a_b/c-d.e 9");
    QCOMPARE(nameEdit()->text(), QString("abcd.e9"));
}

void TestNewFileWizard::browsingChangesTheTargetFolderOnly()
{
    QPushButton *browse = nullptr;
    for (QPushButton *button : page()->findChildren<QPushButton *>())
        if (button->text() == "Browse")
            browse = button;
    QVERIFY(browse);
    nameEdit()->setText("x.c");

    // No choice is queued in the recorder, so this acts as a cancelled dialog: the request is
    // recorded and the folder stays.
    browse->click();
    QCOMPARE(m_prompt->calls, QStringList("folder|Project Location|" + QDir::toNativeSeparators(m_project->projectDirectory())));
    QCOMPARE(m_wizard->filePath(), m_project->projectDirectory() + "/x.c");

    m_prompt->choices << m_dir.filePath("Source");
    browse->click();
    QCOMPARE(m_wizard->filePath(), m_dir.filePath("Source") + "/x.c");
    QCOMPARE(folderEdit()->text(), QDir::toNativeSeparators(m_dir.filePath("Source")));

    // Typing into the folder field only changes where the next choice starts.
    folderEdit()->setText("/elsewhere");
    // The path is built from the folder last chosen by browsing, not from the text of the field.
    QCOMPARE(m_wizard->filePath(), m_dir.filePath("Source") + "/x.c");
}

void TestNewFileWizard::withoutTemplatesItCannotFinish()
{
    QHash<QString, PXMetaTemplate *> &table = m_project->system()->metamodel()->templates;
    // With a changed type the templates no longer pass the wizard's filter, though they stay in
    // the table. The wizard made by init has already filled its list, so a new one is built below.
    for (PXMetaTemplate *metaTemplate : table)
        metaTemplate->type += "-hidden";
    NewFileWizard bare(m_project.get(), nullptr);
    auto *barePage = bare.findChild<NewFilePage *>();
    bare.findChild<QLineEdit *>()->setText("name.c");
    QCOMPARE(bare.findChild<QListView *>()->model()->rowCount(), 0);
    // The name alone would do, so it is the missing template that keeps the page incomplete.
    QVERIFY(!barePage->isComplete());
    // Without a template there is nothing to apply, so validation passes and the text stays empty;
    // it is isComplete that holds Finish back.
    QVERIFY(barePage->validatePage());
    QCOMPARE(bare.text(), QString());
}

QTEST_MAIN(TestNewFileWizard)
#include "tst_NewFileWizard.moc"
