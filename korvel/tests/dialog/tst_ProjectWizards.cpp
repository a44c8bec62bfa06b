// The New Project and Save Project As wizards: the name validator, the location
// that follows the name, Browse, and the two refusals; and the build question box.
#include "PromptRecorder.h"
#include "dialog/BuildMessageBox.h"
#include "dialog/ProjectLocationPage.h"
#include "dialog/ProjectWizards.h"
#include "project/PXSettings.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDialogButtonBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTemporaryDir>
#include <QtTest>

// Types and clicks on the location page that the New Project and Save Project As wizards both use,
// then compares fields, wizard results and recorded questions. init() seeds the two remembered
// directories, from which a new page is filled, so it has to run before a wizard is built. One
// temporary directory serves the whole run, and the folders that refusals() makes in it stay there
// for later tests. The data-driven tests obtain either wizard from locationWizard() and call
// validatePage() directly; the build question box is checked on its own.
class TestProjectWizards : public QObject
{
    Q_OBJECT

private slots:
    void init()
    {
        QVERIFY(m_dir.isValid());
        PXSettings::instance()->clear();
        PXSettings::instance()->setLastSaveAsDirectory(m_dir.path());
        PXSettings::instance()->setLastRtosDir(SAMPLE_RTOS_DIR);
    }

    void newProjectPage()
    {
        NewProjectWizard wizard;
        ProjectLocationPage *page = wizard.locationPage();
        QCOMPARE(wizard.windowTitle(), QStringLiteral("New Project"));
        QCOMPARE(page->title(), QStringLiteral("New Project"));
        QCOMPARE(page->rtosDirField()->text(), QStringLiteral(SAMPLE_RTOS_DIR));
        // With no name typed yet the field holds the bare base, without a slash at its end.
        QCOMPARE(page->locationField()->text(), m_dir.path());
        QStringList labels;
        for (QLabel *label : page->findChildren<QLabel *>())
            labels << label->text();
        QCOMPARE(labels, (QStringList{"Name:", "RTOS TOPDIR:", "Location:"}));
    }

    void saveAsPage()
    {
        SaveProjectAsWizard wizard(m_dir.path() + "/p");
        ProjectLocationPage *page = wizard.locationPage();
        QCOMPARE(wizard.windowTitle(), QStringLiteral("Save Project As"));
        QCOMPARE(page->title(), QStringLiteral("Save Project As"));
        QCOMPARE(page->subTitle(), QStringLiteral("Enter new location of project"));
        QVERIFY(!page->rtosDirField());
        // rtosDir() has to give an empty string here rather than read the field that this wizard
        // lacks.
        QCOMPARE(page->rtosDir(), QString());
    }

    // Only letters, digits and underscores can be typed; Finish waits for a name;
    // the location follows the name under the location base.
    void nameAndLocation()
    {
        NewProjectWizard wizard;
        // Showing starts the wizard; before that QWizard has no current page whose completeness
        // the Finish button could follow.
        wizard.show();
        ProjectLocationPage *page = wizard.locationPage();
        QAbstractButton *finish = wizard.button(QWizard::FinishButton);
        QVERIFY(!finish->isEnabled());
        // Typed key by key, because setText() would go past the validator: the hyphen is dropped
        // and "ab" remains.
        QTest::keyClicks(page->nameField(), "a-b");
        QCOMPARE(page->nameField()->text(), QStringLiteral("ab"));
        QCOMPARE(page->locationField()->text(), m_dir.path() + "/ab");
        QVERIFY(finish->isEnabled());
        QCOMPARE(wizard.projectPath(), m_dir.path() + "/ab/ab.tnx");
        page->nameField()->selectAll();
        QTest::keyClick(page->nameField(), Qt::Key_Backspace);
        // An erased name leaves the base with its slash, unlike the untouched page.
        QCOMPARE(page->locationField()->text(), m_dir.path() + "/");
        QVERIFY(!finish->isEnabled());
        // The location typed by hand does not change the base.
        page->locationField()->setText("/elsewhere");
        QTest::keyClicks(page->nameField(), "demo");
        QCOMPARE(page->locationField()->text(), m_dir.path() + "/demo");
        QCOMPARE(wizard.rtosDir(), QStringLiteral(SAMPLE_RTOS_DIR));
    }

    void browse()
    {
        PromptRecorder prompt;
        NewProjectWizard wizard;
        ProjectLocationPage *page = wizard.locationPage();
        QTest::keyClicks(page->nameField(), "demo");
        const auto browseButtons = page->findChildren<QPushButton *>();
        // The buttons are told apart only by their order on the page, RTOS folder first; inserting
        // another one changes what the two indexes mean.
        QCOMPARE(browseButtons.size(), 2);
        QPushButton *rtosBrowse = browseButtons.at(0);
        QPushButton *locationBrowse = browseButtons.at(1);

        // Cancelled: nothing changes.
        locationBrowse->click();
        rtosBrowse->click();
        QCOMPARE(page->locationField()->text(), m_dir.path() + "/demo");
        QCOMPARE(page->rtosDirField()->text(), QStringLiteral(SAMPLE_RTOS_DIR));
        QCOMPARE(PXSettings::instance()->lastSaveAsDirectory(), m_dir.path());

        // Used up in click order: the first answers the location, the second the RTOS folder.
        prompt.choices = QStringList{"/chosen/base", "/chosen/rtos"};
        locationBrowse->click();
        QCOMPARE(page->locationField()->text(), QStringLiteral("/chosen/base/demo"));
        // The base is remembered as soon as it is chosen, not only on Finish.
        QCOMPARE(PXSettings::instance()->lastSaveAsDirectory(), QStringLiteral("/chosen/base"));
        rtosBrowse->click();
        QCOMPARE(page->rtosDirField()->text(), QStringLiteral("/chosen/rtos"));
        // Each question starts from what its field shows at that moment; the third call still
        // names /demo because the cancelled first round changed nothing.
        QCOMPARE(prompt.calls, (QStringList{"folder|Project Location|" + m_dir.path() + "/demo",
                                            "folder||" SAMPLE_RTOS_DIR,
                                            "folder|Project Location|" + m_dir.path() + "/demo",
                                            "folder||" SAMPLE_RTOS_DIR}));
        // The base chosen with Browse is what the name follows from now on.
        QTest::keyClicks(page->nameField(), "2");
        QCOMPARE(page->locationField()->text(), QStringLiteral("/chosen/base/demo2"));
    }

    // Finish: the location folder must not exist, a copy must not lie inside its
    // project, and a new project's RTOS folder must hold the meta-model.
    void refusals_data()
    {
        QTest::addColumn<bool>("saveAs");
        QTest::addColumn<QString>("location");
        QTest::addColumn<QString>("rtosDir");
        QTest::addColumn<QString>("warning");
        const QString exists = "Directory already exists.\nSelect another directory";
        const QString notRtos = "This is not RTOS directory.\nSelect another directory";
        QTest::newRow("new") << false << "@dir/new" << SAMPLE_RTOS_DIR << "";
        QTest::newRow("new, folder exists") << false << "@dir/taken" << SAMPLE_RTOS_DIR << exists;
        // The temporary directory exists but has no meta-model file at share/metamodel directly
        // below it.
        QTest::newRow("new, not an installation") << false << "@dir/new" << "@dir" << notRtos;
        // A relative RTOS folder is resolved against the new project's location: @dir/new/../rtos
        // is @dir/rtos, which holds the meta-model, while "rtos" in the next row means
        // @dir/new/rtos, which does not exist.
        QTest::newRow("new, relative installation") << false << "@dir/new" << "../rtos" << "";
        QTest::newRow("new, relative, wrong") << false << "@dir/new" << "rtos" << notRtos;
        QTest::newRow("save as") << true << "@dir/new" << "" << "";
        QTest::newRow("save as, folder exists") << true << "@dir/taken" << "" << exists;
        // The folder "copy" does not exist, so the check for an existing folder lets it through
        // and only the rule about the project's own folder can refuse it.
        QTest::newRow("save as, inside the project") << true << "@dir/taken/copy" << ""
            << "A copy of the project cannot lie inside the project's own folder.\nSelect another directory";
    }

    void refusals()
    {
        QFETCH(bool, saveAs);
        QFETCH(QString, location);
        QFETCH(QString, rtosDir);
        QFETCH(QString, warning);
        QDir().mkpath(m_dir.path() + "/taken");
        QDir().mkpath(m_dir.path() + "/rtos/share/metamodel");
        // Opening for writing creates the file, empty; the check needs it to exist, not to have
        // contents.
        QFile(m_dir.path() + "/rtos/share/metamodel/application.metamodel").open(QIODevice::WriteOnly);
        PromptRecorder prompt;
        const LocationWizard wizard = locationWizard(saveAs);
        ProjectLocationPage *page = wizard.page;
        // Save Project As has no RTOS field, so the pointer would be null for it.
        if (!saveAs)
            page->rtosDirField()->setText(QString(rtosDir).replace("@dir", m_dir.path()));
        page->locationField()->setText(location.replace("@dir", m_dir.path()));
        QCOMPARE(page->validatePage(), warning.isEmpty());
        QCOMPARE(prompt.calls, warning.isEmpty() ? QStringList() : QStringList{"warning|Korvel|" + warning});
    }

    // A project name is refused when the longest file name made from it, the
    // temporary file beside its diagram layout, would pass the 255 bytes of a
    // file name; counted in UTF-8 bytes, not in characters.
    void longNames_data()
    {
        QTest::addColumn<bool>("saveAs");
        QTest::addColumn<QString>("name");
        QTest::addColumn<bool>("fits");
        const QString e(106, QChar(0x00e9)); // 2 bytes each
        const QString kanji(70, QChar(0x6f22)); // 3 bytes each
        // The row names give the length of the longest file name, not of the project name. That
        // file name adds 43 bytes, a leading dot and 42 for the suffix, so 212 bytes are the most
        // that fit: 212 + 43 = 255.
        QTest::newRow("254 bytes") << false << QString(211, 'a') << true;
        QTest::newRow("255 bytes") << false << QString(212, 'a') << true;
        QTest::newRow("256 bytes") << false << QString(213, 'a') << false;
        // 106 letters of 2 bytes make 212, which fits; one "a" more makes 213 and is refused.
        QTest::newRow("255 bytes in two-byte letters") << false << e << true;
        QTest::newRow("256 bytes in two-byte letters") << false << e + "a" << false;
        // 70 * 3 + 2 = 212 bytes fit, in 72 characters; another kanji instead of "ab" makes 213
        // bytes in only 71 characters and is refused.
        QTest::newRow("255 bytes in three-byte letters") << false << kanji + "ab" << true;
        QTest::newRow("256 bytes in three-byte letters") << false << kanji + QChar(0x6f22) << false;
        QTest::newRow("save as, 255 bytes") << true << QString(212, 'b') << true;
        QTest::newRow("save as, 256 bytes") << true << QString(213, 'b') << false;
    }

    void longNames()
    {
        QFETCH(bool, saveAs);
        QFETCH(QString, name);
        QFETCH(bool, fits);
        PromptRecorder prompt;
        const LocationWizard wizard = locationWizard(saveAs);
        ProjectLocationPage *page = wizard.page;
        // Typed letter by letter, as a keyboard that has them types them.
        for (const QChar letter : name)
            QTest::sendKeyEvent(QTest::Click, page->nameField(), Qt::Key_unknown, QString(letter), Qt::NoModifier);
        // Shows that the validator let every letter in, accented and kanji ones too; a name cut
        // short while typing would make the length check below meaningless.
        QCOMPARE(page->nameField()->text(), name);
        QCOMPARE(page->validatePage(), fits);
        const int bytes = name.toUtf8().size();
        // The excerpt is the first 40 characters, not bytes, while both numbers count bytes: 213
        // letters "a" give 213 and 256.
        const QString refusal = QString("warning|Korvel|The project name %1 is too long (%2 bytes): the longest file "
                                        "name made from it, .<name>.system.application.map.korvel-save-XXXXXX, would "
                                        "have %3 bytes, and a file name can have at most 255. The name can have at "
                                        "most 212 bytes.")
                                    .arg(name.left(40) + "...", QString::number(bytes), QString::number(bytes + 43));
        QCOMPARE(prompt.calls, fits ? QStringList() : QStringList{refusal});
    }

    void buildMessageBox()
    {
        BuildMessageBox box(nullptr);
        QCOMPARE(box.windowTitle(), QStringLiteral("Build"));
        QStringList labels;
        // Labels without text, such as one showing only an icon, are left out of the comparison.
        for (QLabel *label : box.findChildren<QLabel *>())
            if (!label->text().isEmpty())
                labels << label->text();
        QCOMPARE(labels, QStringList{"Build will save all files in project.\nContinue?"});
        QCOMPARE(box.dontAskAgainBox()->text(), QStringLiteral("Don't ask again."));
        QVERIFY(!box.dontAskAgain());
        auto *buttons = box.findChild<QDialogButtonBox *>();
        QCOMPARE(buttons->standardButtons(), QDialogButtonBox::Yes | QDialogButtonBox::No);
        box.dontAskAgainBox()->setChecked(true);
        QVERIFY(box.dontAskAgain());
        buttons->button(QDialogButtonBox::Yes)->click();
        QCOMPARE(box.result(), int(QDialog::Accepted));
    }

private:
    // The wizard owns the page, so the pointer is good only as long as this struct is kept.
    struct LocationWizard
    {
        std::unique_ptr<QWizard> wizard;
        ProjectLocationPage *page;
    };

    // A Save Project As wizard of the project in the folder "taken", or a New
    // Project wizard; with its location page.
    LocationWizard locationWizard(bool saveAs) const
    {
        if (saveAs) {
            auto copy = std::make_unique<SaveProjectAsWizard>(m_dir.path() + "/taken");
            // Taken while the wizard still has its own type, since QWizard has no locationPage(),
            // and before the move below leaves copy empty.
            ProjectLocationPage *page = copy->locationPage();
            return {std::move(copy), page};
        }
        auto fresh = std::make_unique<NewProjectWizard>();
        ProjectLocationPage *page = fresh->locationPage();
        return {std::move(fresh), page};
    }

    // Lives as long as the test object and deletes the folder with everything in it when
    // destroyed.
    QTemporaryDir m_dir;
};

QTEST_MAIN(TestProjectWizards)
#include "tst_ProjectWizards.moc"
