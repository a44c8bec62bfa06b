/*
 * Checks how a PXProject and the PXSystem it loads are opened, saved and moved, with real files in
 * a temporary folder. init() gives every test a fresh folder and prompt recorder, and
 * makeProject() writes a project file with the system description it points to. The tests then
 * compare the files on disk and the prompts in m_prompt->calls. Answers are taken from m_prompt,
 * so they have to be set before the call that asks. Expected prompts are composed by toldFirst()
 * with placeholders, which inProject() fills in.
 */
#include "PromptRecorder.h"
#include "SystemFixture.h"
#include "project/PXProject.h"
#include "project/PXSystem.h"
#include "project/PXSystemMetamodel.h"

#include <QTemporaryDir>
#include <QUndoStack>
#include <QtTest>

namespace {

// The exact bytes that loading writes when the project has no Makefile. The tabs are part of
// make's syntax, and the space after $(PROJECT_NAME) is compared too. Both PROJECT_ variables come
// from environment.mk, which saving the system writes.
const QByteArray makefile =
    "include environment.mk\nall:\n\t$(PROJECT_GEN) $(PROJECT_NAME) \n\t$(MAKE) -C Output all\n\n"
    "build:\n\t$(MAKE) -C Output build\n\nclean:\n\t$(MAKE) -C Output clean\n";

} // namespace

class TestPXProject : public QObject
{
    Q_OBJECT

private slots:
    // QTest calls this before each test function and again before each data row, so no row sees
    // the files or prompts of an earlier one.
    void init();
    void opensAndWritesTheMakefileOnce();
    void projectFileFailures_data();
    void projectFileFailures();
    void systemVersions_data();
    void systemVersions();
    void systemFailures_data();
    void systemFailures();
    void brokenProjectTellsWhyFirst_data();
    void brokenProjectTellsWhyFirst();
    void correctedRtosFolderIsSavedAtOnce();
    void settingsThatDoNotMendTellWhyAgain();
    void correctedRtosFolderIsNamedByTheEnvironment();
    void savedDocumentAndEnvironment();
    void failedSaveIsReportedAndKeepsChanges();
    void maybeSave();
    void saveAsRewritesARelativeRtosFolder();
    void unsafeNamesAreRefused_data();
    void unsafeNamesAreRefused();
    void registriesArePerAttribute();
    void missingHelpCollectionIsNotCreated();

private:
    // What the user is told first when p.tnx does not open: the kind of the
    // prompt ("critical", or "question" when the settings are offered) and the
    // reasons; @p stands for the project file and @s for its system description.
    static QString toldFirst(const QString &kind, const QString &reasons);
    // The text with the paths of this test's project in place of @p and @s, and
    // of its folder in place of @d.
    QString inProject(QString text) const;
    // Every file of the project folder with its bytes.
    QMap<QString, QByteArray> projectFiles() const;
    // Writes project p.tnx with the system document text into a fresh folder.
    QString makeProject(const QByteArray &system, const QString &name = "p.tnx",
                        const QString &systemPath = "Configuration/p.system");

    // Removes its folder when it is replaced or destroyed.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Plays the user. A message is recorded as kind|title|text and an opened settings dialog as
    // "settings".
    std::unique_ptr<PromptRecorder> m_prompt;
};

void TestPXProject::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    m_prompt = std::make_unique<PromptRecorder>();
}

QString TestPXProject::toldFirst(const QString &kind, const QString &reasons)
{
    QString text = kind + "|Korvel|The project @p could not be opened.";
    // Without reasons the paragraph goes together with its blank line. With "critical" and no
    // reasons the result is just "critical|Korvel|The project @p could not be opened."
    if (!reasons.isEmpty())
        text += "\n\n" + reasons;
    if (kind == "question")
        text += "\n\nDo you want to choose another RTOS folder in the Project Settings?";
    return text;
}

// Takes the text by value because QString::replace() edits in place; the caller's text keeps its
// placeholders.
QString TestPXProject::inProject(QString text) const
{
    return text.replace("@p", m_dir->filePath("p.tnx"))
        .replace("@s", m_dir->filePath("Configuration/p.system"))
        .replace("@d", m_dir->path());
}

QMap<QString, QByteArray> TestPXProject::projectFiles() const
{
    QMap<QString, QByteArray> files;
    // Hidden files are included, so a stray dot file left by a load shows up in a comparison as
    // well.
    QDirIterator it(m_dir->path(), QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString file = it.next();
        files.insert(file, SystemFixture::readAll(file));
    }
    return files;
}

// The system path is used twice: as written in the project file, and as a place below m_dir. The
// two agree only while the project file lies directly in m_dir. For a name such as a/p/p.tnx the
// loader looks below a/p, and the caller has to write the description there itself.
QString TestPXProject::makeProject(const QByteArray &system, const QString &name, const QString &systemPath)
{
    const QString projectFile = m_dir->filePath(name);
    SystemFixture::writeAll(projectFile, "<?xml version=\"1.0\"?>\n<project systemRelativePath=\"" + systemPath.toUtf8() + "\"/>\n");
    SystemFixture::writeAll(m_dir->filePath(systemPath), system);
    return projectFile;
}

void TestPXProject::opensAndWritesTheMakefileOnce()
{
    // SAMPLE_RTOS_DIR is a macro for a string literal, which the compiler joins with the pieces
    // around it.
    const QString path = makeProject("<system rtosDir=\"" SAMPLE_RTOS_DIR "\" version=\"1.8.0\"/>");
    PXProject project;
    QVERIFY(project.load(path));
    QCOMPARE(project.fileName(), QString("p.tnx"));
    QCOMPARE(project.projectDirectory(), m_dir->path());
    QCOMPARE(project.systemRelativePath(), QString("Configuration/p.system"));
    // Shows that opening the project also read the meta-model of its RTOS folder.
    QVERIFY(project.system()->metamodel()->platforms.contains("posix32"));
    QVERIFY(!project.system()->isModified());
    QCOMPARE(SystemFixture::readAll(m_dir->filePath("Makefile")), makefile);

    // A Makefile that exists is the user's: neither another load nor a save may overwrite it.
    SystemFixture::writeAll(m_dir->filePath("Makefile"), "all:\n\techo mine\n");
    PXProject again;
    QVERIFY(again.load(path));
    QVERIFY(again.save(path));
    QCOMPARE(SystemFixture::readAll(m_dir->filePath("Makefile")), QByteArray("all:\n\techo mine\n"));
    // Saving an unchanged project under its own path gives back the same bytes.
    QCOMPARE(SystemFixture::readAll(path), QByteArray("<?xml version=\"1.0\"?>\n<project systemRelativePath=\"Configuration/p.system\"/>\n"));
    QVERIFY(m_prompt->calls.isEmpty());
}

void TestPXProject::projectFileFailures_data()
{
    QTest::addColumn<QByteArray>("content");
    QTest::addColumn<QString>("message");
    QTest::newRow("system chosen as project") << QByteArray("<system rtosDir=\"x\" version=\"1.4\"/>")
                                             << "The file is not an project file.";
    // The leading ^ tells projectFileFailures() to treat the message as a regular expression,
    // which leaves the column and the parser's wording open.
    QTest::newRow("not well-formed") << QByteArray("<project") << "^Parse error at line 1, column \\d+:\n.+";
}

void TestPXProject::projectFileFailures()
{
    QFETCH(QByteArray, content);
    QFETCH(QString, message);
    // Written directly because makeProject() would produce a well-formed project file.
    SystemFixture::writeAll(m_dir->filePath("p.tnx"), content);
    if (message.startsWith('^'))
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(message));
    else
        QTest::ignoreMessage(QtCriticalMsg, qUtf8Printable(message));
    PXProject project;
    QVERIFY(!project.load(m_dir->filePath("p.tnx")));
    // The Makefile belongs to a project that opened; a refused one must not leave it behind.
    QVERIFY(!QFile::exists(m_dir->filePath("Makefile")));

    const QString missing = m_dir->filePath("absent.tnx");
    QTest::ignoreMessage(QtCriticalMsg, qUtf8Printable("File " + missing + " does not exist"));
    PXProject none;
    QVERIFY(!none.load(missing));
}

void TestPXProject::systemVersions_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("accepted");
    // Versions count as whole texts. 1.4 is accepted in its short form, but 1.8 is refused below
    // although 1.8.0 is accepted.
    for (const char *accepted : {"1.4", "1.4.1", "1.4.2", "1.6.0", "1.8.0", "2.0.0"})
        QTest::newRow(accepted) << accepted << true;
    for (const char *refused : {"1.5", "1.8", "1.3"})
        QTest::newRow(refused) << refused << false;
    QTest::newRow("absent") << QString() << false;
}

void TestPXProject::systemVersions()
{
    QFETCH(QString, version);
    QFETCH(bool, accepted);
    const QByteArray versionAttribute = version.isNull() ? QByteArray() : " version=\"" + version.toUtf8() + "\"";
    const QString path = makeProject("<system rtosDir=\"" SAMPLE_RTOS_DIR "\"" + versionAttribute + "/>");
    if (!accepted)
        QTest::ignoreMessage(QtCriticalMsg, "Project is for a different version of Korvel.");
    PXProject project;
    QCOMPARE(project.load(path), accepted);
    // A refusal gives exactly one prompt and no offer of the settings, since another RTOS folder
    // would not change the version. An accepted version asks nothing.
    QCOMPARE(m_prompt->calls, accepted ? QStringList()
                                       : QStringList{inProject(toldFirst("critical", "Project is for a different version of Korvel."))});
}

// A description that names an RTOS folder fails on what the folder defines, and
// the settings are offered; one that does not get that far is only told.
void TestPXProject::systemFailures_data()
{
    QTest::addColumn<QByteArray>("system");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("kind");
    QTest::newRow("not a system") << QByteArray("<project/>") << "The file is not an system xml file." << "critical";
    QTest::newRow("unknown child") << QByteArray("<system rtosDir=\"" SAMPLE_RTOS_DIR "\" version=\"1.8.0\"><extra/></system>")
                                   << "Unknown tag extra" << "critical";
    // The whole entryPoint element is absent here, yet the message speaks of its attribute
    // functionName.
    QTest::newRow("body without entry point")
        << QByteArray("<system rtosDir=\"" SAMPLE_RTOS_DIR "\" version=\"1.8.0\"><bodies><body name=\"b\"/></bodies></system>")
        << "<entryPoint> misses attribute functionName" << "critical";
    // This failure logs nothing, so the prompt is expected without a reason.
    QTest::newRow("other child of bodies")
        << QByteArray("<system rtosDir=\"" SAMPLE_RTOS_DIR "\" version=\"1.8.0\"><bodies><extra/></bodies></system>")
        << QString() << "critical";
    QTest::newRow("memory group without name")
        << QByteArray("<system rtosDir=\"" SAMPLE_RTOS_DIR "\" version=\"1.8.0\"><groups><group/></groups></system>")
        << "<group> misses attribute displayText" << "critical";
    // An empty folder has its own message, apart from that for a folder which does not exist.
    QTest::newRow("empty rtosDir") << QByteArray("<system rtosDir=\"\" version=\"1.8.0\"/>")
                                   << "The system description names no RTOS folder." << "question";
    // A folder that is no installation is named, with its path, in place of the
    // first type that it does not define.
    QTest::newRow("rtosDir that does not exist")
        << QByteArray("<system rtosDir=\"/no/such/rtos\" version=\"1.8.0\"><node name=\"N\" type=\"posix32\"/></system>")
        << "The RTOS installation folder /no/such/rtos does not exist." << "question";
    // A relative folder counts from the project folder, not from Configuration, where the
    // description lies: rtos becomes @d/rtos.
    QTest::newRow("relative rtosDir that does not exist")
        << QByteArray("<system rtosDir=\"rtos\" version=\"1.8.0\"><nodeGroup name=\"G\" type=\"dualboard\" "
                      "metaModelId=\"dualboard\"/></system>")
        << "The RTOS installation folder @d/rtos does not exist." << "question";
    // The folder Configuration exists because makeProject() puts the description there. It passes
    // the check for existence and fails on the absent meta-model files.
    QTest::newRow("rtosDir without a meta-model")
        << QByteArray("<system rtosDir=\"Configuration\" version=\"1.8.0\"><node name=\"N\" type=\"posix32\"/></system>")
        << "The RTOS installation folder @d/Configuration holds no meta-model: @d/Configuration/share/metamodel has "
           "no *.metamodel or *.entity file."
        << "question";
    // The installation is in order here and only the type is unknown. Another folder might define
    // it, so the settings are offered all the same.
    QTest::newRow("type that the installation lacks")
        << QByteArray("<system rtosDir=\"" SAMPLE_RTOS_DIR "\" version=\"1.8.0\"><node name=\"N\" type=\"vax\"/></system>")
        << "Unknown node type vax" << "question";
}

void TestPXProject::systemFailures()
{
    QFETCH(QByteArray, system);
    QFETCH(QString, message);
    QFETCH(QString, kind);
    // Filled in first because the log line and the prompt must both show the real paths.
    message = inProject(message);
    const QString path = makeProject(system);
    if (!message.isEmpty())
        QTest::ignoreMessage(QtCriticalMsg, qUtf8Printable(message));
    PXProject project;
    QVERIFY(!project.load(path));
    // The whole list is compared, so a second prompt or an opened settings dialog would fail the
    // row too.
    QCOMPARE(m_prompt->calls, QStringList{inProject(toldFirst(kind, message))});
}

// A project whose system description is broken tells why before anything
// else, and writes nothing; the settings are offered only for a wrong RTOS
// folder (declined here).
void TestPXProject::brokenProjectTellsWhyFirst_data()
{
    QTest::addColumn<QByteArray>("system");
    QTest::addColumn<QString>("told");
    QTest::newRow("truncated")
        << QByteArray("<?xml version=\"1.0\"?>\n<system rtosDir=\"" SAMPLE_RTOS_DIR "\" version=\"1.8.0\">\n    <bodies>\n")
        << toldFirst("critical", "Parse error at line 4, column 0:\n@s: Premature end of document.");
    QTest::newRow("not XML") << QByteArray("rtosDir = /opt/rtos\n")
                             << toldFirst("critical", "Parse error at line 1, column 1:\n@s: Start tag expected.");
    // Empty bytes tell the test to delete the description, since an empty file would be a
    // different case. The reason is the operating system's own wording.
    QTest::newRow("missing") << QByteArray()
                             << toldFirst("critical", "Parse error at line 0, column 0:\n@s: No such file or directory");
    QTest::newRow("wrong RTOS folder")
        << QByteArray("<system rtosDir=\"/no/such/rtos\" version=\"1.8.0\"><node name=\"N\" type=\"posix32\"/></system>")
        << toldFirst("question", "The RTOS installation folder /no/such/rtos does not exist.");
}

void TestPXProject::brokenProjectTellsWhyFirst()
{
    QFETCH(QByteArray, system);
    QFETCH(QString, told);
    const QString path = makeProject(system);
    if (system.isEmpty())
        QVERIFY(QFile::remove(m_dir->filePath("Configuration/p.system")));
    // Taken after the removal and before the load, so that any file the load adds, changes or
    // deletes shows as a difference.
    const QMap<QString, QByteArray> before = projectFiles();
    // Declines the offer in the one row that makes it; the critical rows have nothing to answer.
    m_prompt->answer = PXPrompt::No;
    PXProject project;
    QVERIFY(!project.load(path));
    QCOMPARE(m_prompt->calls, QStringList{inProject(told)});
    QCOMPARE(projectFiles(), before);
}

// Settings that mend the RTOS folder open the project at once, and the
// corrected folder is stored.
void TestPXProject::correctedRtosFolderIsSavedAtOnce()
{
    QTemporaryDir badRtos;
    // This folder counts as an installation because it holds a *.metamodel file, so the load gets
    // as far as the file's content and fails on the unknown tag.
    SystemFixture::writeAll(badRtos.filePath("share/metamodel/a.metamodel"), "<metamodel version=\"1.6\"><nonsense/></metamodel>");
    const QString path =
        makeProject("<?xml version=\"1.0\"?>\n<system rtosDir=\"" + badRtos.path().toUtf8() + "\" version=\"1.4\"/>\n");
    QTest::ignoreMessage(QtCriticalMsg, "Unknown tag nonsense in application metamodel");
    m_prompt->answer = PXPrompt::Yes;
    // Each opening of the settings takes the next answer from this list.
    m_prompt->settingsAnswers << SAMPLE_RTOS_DIR;
    PXProject project;
    QVERIFY(project.load(path));
    QCOMPARE(m_prompt->calls,
             (QStringList{inProject(toldFirst("question", "Unknown tag nonsense in application metamodel")), "settings"}));
    QCOMPARE(project.system()->rtosDirValue(), QString(SAMPLE_RTOS_DIR));
    // The save brings the rest of the description up to date as well: version 1.4 becomes 1.8.0,
    // and the empty bodies and memoryGroups elements are written out.
    QCOMPARE(SystemFixture::readAll(m_dir->filePath("Configuration/p.system")),
             QByteArray("<?xml version=\"1.0\"?>\n<system rtosDir=\"" SAMPLE_RTOS_DIR "\" version=\"1.8.0\">\n"
                        "    <bodies/>\n    <memoryGroups/>\n</system>\n"));
}

// A folder chosen in the settings that is wrong as well is told again before
// the settings are offered again; cancelling them leaves the files alone.
void TestPXProject::settingsThatDoNotMendTellWhyAgain()
{
    const QString path =
        makeProject("<system rtosDir=\"/no/such/rtos\" version=\"1.8.0\"><node name=\"N\" type=\"posix32\"/></system>");
    const QMap<QString, QByteArray> before = projectFiles();
    m_prompt->answer = PXPrompt::Yes;
    // One answer for each opening: first another wrong folder, then a null string, which cancels.
    m_prompt->settingsAnswers << "/still/no/rtos" << QString();
    PXProject project;
    QVERIFY(!project.load(path));
    const QString told = inProject(toldFirst("question", "The RTOS installation folder /no/such/rtos does not exist."));
    const QString toldAgain = inProject(toldFirst("question", "The RTOS installation folder /still/no/rtos does not exist."));
    // The second message names the new folder, so the load was tried again with it before anything
    // was stored.
    QCOMPARE(m_prompt->calls, (QStringList{told, "settings", toldAgain, "settings"}));
    QCOMPARE(projectFiles(), before);
}

// The folder chosen when the project failed to load is saved at once, and
// environment.mk, which named the folder that failed, names it too.
void TestPXProject::correctedRtosFolderIsNamedByTheEnvironment()
{
    QTemporaryDir badRtos;
    SystemFixture::writeAll(badRtos.filePath("share/metamodel/a.metamodel"), "<metamodel version=\"1.6\"><nonsense/></metamodel>");
    const QString path = makeProject("<system rtosDir=\"" + badRtos.path().toUtf8() + "\" version=\"1.8.0\"/>");
    const QString environment = m_dir->filePath("environment.mk");
    // The file has to name the failed folder for the correction to reach it.
    // savedDocumentAndEnvironment() shows that an environment naming something else is left as it
    // is.
    SystemFixture::writeAll(environment, "RTOS_DIR=" + badRtos.path().toUtf8() + "\nPROJECT_NAME=p.tnx\n");
    QTest::ignoreMessage(QtCriticalMsg, "Unknown tag nonsense in application metamodel");
    m_prompt->answer = PXPrompt::Yes;
    m_prompt->settingsAnswers << SAMPLE_RTOS_DIR;
    PXProject project;
    QVERIFY(project.load(path));
    QVERIFY(SystemFixture::readAll(m_dir->filePath("Configuration/p.system")).contains("rtosDir=\"" SAMPLE_RTOS_DIR "\""));
    QVERIFY(SystemFixture::readAll(environment).startsWith("RTOS_DIR=" SAMPLE_RTOS_DIR "\n"));
    // The correction is already on disk, so it must not linger as an unsaved change that the user
    // is asked about later.
    QVERIFY(!project.system()->isModified());
}

void TestPXProject::savedDocumentAndEnvironment()
{
    // The test never creates ../rtos, and the load passes all the same: the description holds no
    // node whose type would have to be found there.
    const QString path =
        makeProject("<?xml version=\"1.0\"?>\n<system systemVersion=\"2.1\" rtosDir=\"../rtos\" version=\"1.4\"/>\n");
    PXProject project;
    QVERIFY(project.load(path));
    // Loading does not write environment.mk; the first save does.
    QVERIFY(!QFile::exists(m_dir->filePath("environment.mk")));
    PXSystem *system = project.system();
    QVERIFY(system->saveSystem(true));
    const QByteArray saved = SystemFixture::readAll(m_dir->filePath("Configuration/p.system"));
    // The relative folder is kept as it was typed and systemVersion survives, while version rises
    // to 1.8.0.
    QCOMPARE(saved, QByteArray("<?xml version=\"1.0\"?>\n<system systemVersion=\"2.1\" rtosDir=\"../rtos\" version=\"1.8.0\">\n"
                               "    <bodies/>\n    <memoryGroups/>\n</system>\n"));
    // PROJECT_GEN is the RTOS folder with the generator's path added: ../rtos gives
    // ../rtos/bin/Loomwright-posix32.
    QCOMPARE(SystemFixture::readAll(m_dir->filePath("environment.mk")),
             QByteArray("RTOS_DIR=../rtos\nPROJECT_GEN=../rtos/bin/Loomwright-posix32\nPROJECT_NAME=p.tnx\n"));

    // An environment.mk that the user has edited survives the next save, which also repeats the
    // description byte for byte.
    SystemFixture::writeAll(m_dir->filePath("environment.mk"), "RTOS_DIR=mine\n");
    QVERIFY(system->saveSystem(true));
    QCOMPARE(SystemFixture::readAll(m_dir->filePath("Configuration/p.system")), saved);
    QCOMPARE(SystemFixture::readAll(m_dir->filePath("environment.mk")), QByteArray("RTOS_DIR=mine\n"));

    // An empty value is left out of the document and not written as an empty attribute.
    system->setValue("systemVersion", "");
    QVERIFY(system->save(m_dir->filePath("copy.system")));
    QVERIFY(!SystemFixture::readAll(m_dir->filePath("copy.system")).contains("systemVersion"));
    // Saving to another path makes a copy; the system stays tied to its own file.
    QCOMPARE(system->systemFilePath(), m_dir->filePath("Configuration/p.system"));
}

void TestPXProject::failedSaveIsReportedAndKeepsChanges()
{
    const QString path = makeProject("<system rtosDir=\"" SAMPLE_RTOS_DIR "\" version=\"1.8.0\"/>");
    PXProject project;
    QVERIFY(project.load(path));
    PXSystem *system = project.system();
    // A command on the undo stack is what makes the system count as modified. This one has a text
    // and no effect, and the stack takes ownership of it.
    system->undoStack()->push(new QUndoCommand("edit"));
    // Shows whether the trash is touched when the save fails; it must wait for a save that
    // succeeds.
    SystemFixture::writeAll(m_dir->filePath("Source/.trash/Old.c"), "int old;\n");
    const QString systemFile = m_dir->filePath("Configuration/p.system");
    const QByteArray before = SystemFixture::readAll(systemFile);
    // With its folder renamed, the target path cannot be written, whoever runs the test. Removing
    // write permission would not stop a superuser.
    QVERIFY(QDir(m_dir->path()).rename("Configuration", "Moved"));

    QVERIFY(!system->saveSystem(false));
    QCOMPARE(m_prompt->calls.size(), 1);
    // Only the start is compared because the reason that follows is not fixed here.
    QVERIFY(m_prompt->calls.first().startsWith("critical|Korvel|Could not save " + systemFile + ":\n"));
    // The system must still count as modified, or the edit could be lost without a question on
    // closing.
    QVERIFY(system->isModified());
    QVERIFY(QFile::exists(m_dir->filePath("Source/.trash/Old.c")));
    QCOMPARE(SystemFixture::readAll(m_dir->filePath("Moved/p.system")), before);
}

void TestPXProject::maybeSave()
{
    const QString path = makeProject("<system rtosDir=\"" SAMPLE_RTOS_DIR "\" version=\"1.8.0\"/>");
    PXProject project;
    QVERIFY(project.load(path));
    // With nothing to save the caller may go on, so the result is true and no prompt appears.
    QVERIFY(project.maybeSave());
    QVERIFY(m_prompt->calls.isEmpty());

    project.system()->undoStack()->push(new QUndoCommand("edit"));
    SystemFixture::writeAll(m_dir->filePath("Source/.trash/Gateway.c"), "int gateway;\n");
    // Cancel gives false, which tells the caller to stop what it was about to do.
    m_prompt->answer = PXPrompt::Cancel;
    QVERIFY(!project.maybeSave());
    QCOMPARE(m_prompt->calls, QStringList{"question|Korvel|The system has been modified.\nDo you want to save your changes?"});

    // Declining the save still lets the caller go on, but it takes back the deletion: Gateway.c
    // leaves the trash for a folder named after it, Source/Gateway.
    m_prompt->answer = PXPrompt::No;
    QVERIFY(project.maybeSave());
    QCOMPARE(SystemFixture::readAll(m_dir->filePath("Source/Gateway/Gateway.c")), QByteArray("int gateway;\n"));
    QVERIFY(!QFile::exists(m_dir->filePath("Source/.trash/Gateway.c")));

    // A save that succeeds empties the trash, in contrast to the failed one in
    // failedSaveIsReportedAndKeepsChanges().
    SystemFixture::writeAll(m_dir->filePath("Source/.trash/Monitor.c"), "int monitor;\n");
    m_prompt->answer = PXPrompt::Yes;
    QVERIFY(project.maybeSave());
    QVERIFY(!project.system()->isModified());
    QVERIFY(!QFile::exists(m_dir->filePath("Source/.trash/Monitor.c")));
}

void TestPXProject::saveAsRewritesARelativeRtosFolder()
{
    QVERIFY(QDir(m_dir->path()).mkpath("a/p"));
    QVERIFY(QDir(m_dir->path()).mkpath("b/q"));
    const QString path = makeProject("<system rtosDir=\"../RTOS\" version=\"1.8.0\"/>", "a/p/p.tnx", "Configuration/p.system");
    // The project file names its system relative to its own folder.
    SystemFixture::writeAll(m_dir->filePath("a/p/Configuration/p.system"), "<system rtosDir=\"../RTOS\" version=\"1.8.0\"/>");
    PXProject project;
    QVERIFY(project.load(path));
    // Seen from a/p, ../RTOS is a/RTOS. From b/q the way there is two folders up and then down
    // again, ../../a/RTOS. The RTOS folder is never created, so this is about paths alone.
    project.setSystemPath(m_dir->filePath("b/q/x.y.tnx"));
    // The base name ends at the first dot: x.y.tnx gives x.system, while fileName() keeps the full
    // name.
    QCOMPARE(project.systemRelativePath(), QString("Configuration/x.system"));
    QCOMPARE(project.fileName(), QString("x.y.tnx"));
    QCOMPARE(project.system()->rtosDirValue(), QString("../../a/RTOS"));

    // An absolute folder means the same from every place, so moving the project leaves it alone.
    project.system()->setValue("rtosDir", "/opt/rtos");
    project.setSystemPath(m_dir->filePath("q.tnx"));
    QCOMPARE(project.system()->rtosDirValue(), QString("/opt/rtos"));
}

void TestPXProject::unsafeNamesAreRefused_data()
{
    QTest::addColumn<QString>("projectName");
    QTest::addColumn<QString>("systemPath");
    QTest::addColumn<QByteArray>("rtosDir");
    QTest::addColumn<QString>("message");
    // The folder's text ends up in make's commands, where $( ) would be expanded. The dollar sign,
    // the brackets and the spaces are all outside the set that the message lists.
    QTest::newRow("rtosDir running a command") << "p.tnx" << "Configuration/p.system" << QByteArray("$(shell touch x)")
        << "The RTOS folder $(shell touch x) cannot be used: it goes into the build's commands, where only letters, digits and . _ - + / , @ : are taken literally.";
    // A semicolon ends a shell command. The set for project names is narrower than that for
    // folders: it lacks / , @ and the colon.
    QTest::newRow("project name with a semicolon") << "a;b.tnx" << "Configuration/p.system" << QByteArray(SAMPLE_RTOS_DIR)
        << "The project name a;b.tnx cannot be used: it goes into the build's commands, where only letters, digits and . _ - + are taken literally.";
    QTest::newRow("system outside the project") << "p.tnx" << "../p.system" << QByteArray(SAMPLE_RTOS_DIR)
        << "The system description ../p.system does not lie inside the project folder.";
    // The test writes no file for this row, so the refusal has to come from the path itself,
    // before the loader tries to read it.
    QTest::newRow("absolute system path") << "p.tnx" << "/tmp/p.system" << QByteArray(SAMPLE_RTOS_DIR)
        << "The system description /tmp/p.system does not lie inside the project folder.";
}

void TestPXProject::unsafeNamesAreRefused()
{
    QFETCH(QString, projectName);
    QFETCH(QString, systemPath);
    QFETCH(QByteArray, rtosDir);
    QFETCH(QString, message);
    // Gives ../p.system a place that goes away with the test; directly above an ordinary temporary
    // folder it would land among other programs' files. Replacing m_dir also removes the folder
    // that init() made.
    QTemporaryDir outer;
    m_dir = std::make_unique<QTemporaryDir>(outer.filePath("inner"));
    const QString projectFile = m_dir->filePath(projectName);
    SystemFixture::writeAll(projectFile, "<project systemRelativePath=\"" + systemPath.toUtf8() + "\"/>");
    if (!QDir::isAbsolutePath(systemPath))
        SystemFixture::writeAll(m_dir->filePath(systemPath), "<system rtosDir=\"" + rtosDir + "\" version=\"1.8.0\"/>");
    QTest::ignoreMessage(QtCriticalMsg, qUtf8Printable(message));
    PXProject project;
    QVERIFY(!project.load(projectFile));
    QVERIFY(!QFile::exists(m_dir->filePath("Makefile")));
    // This is the file that the command in the first row would create if it were run in the
    // project folder.
    QVERIFY(!QFile::exists(m_dir->filePath("x")));
}

void TestPXProject::registriesArePerAttribute()
{
    PXProject project;
    // No project is loaded, so the registries must work without one. The addresses are compared
    // because callers have to share one set: a name entered through one pointer must be seen
    // through the other.
    QSet<QString> *names = project.uniqueValues("entityName");
    QCOMPARE(project.uniqueValues("entityName"), names);
    QVERIFY(project.uniqueValues("nodeName") != names);
}

void TestPXProject::missingHelpCollectionIsNotCreated()
{
    QTemporaryDir rtos;
    // The folder for the collection exists, so its absence cannot be the reason why no RTOS.qhc
    // appears.
    QVERIFY(QDir(rtos.path()).mkpath("share/doc"));
    const QString path = makeProject("<system rtosDir=\"" + rtos.path().toUtf8() + "\" version=\"1.8.0\"/>");
    PXProject project;
    QVERIFY(project.load(path));
    // Without a collection the help engine is null, which callers have to check, but the project
    // itself opens.
    QVERIFY(!project.system()->helpEngine());
    QVERIFY(!QFile::exists(rtos.filePath("share/doc/RTOS.qhc")));
}

// Uses QTEST_MAIN, unlike the platform tests, so the application object can be a graphical one
// when those Qt modules are linked.
QTEST_MAIN(TestPXProject)
#include "tst_PXProject.moc"
