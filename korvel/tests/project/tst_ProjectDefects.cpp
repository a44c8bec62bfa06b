/*
 * Opens, edits and saves copies of a sample project in a temporary folder and compares the prompts
 * shown and the bytes on disk with what is expected. Most tests follow one path: copyProject()
 * plants a defect, PXProject loads the copy, and the recorded prompts and the files are checked
 * afterwards. The folder and the prompt recorder are shared members that init() makes anew before
 * a test or data row runs. The later tests make saves fail or die through resource limits,
 * signals, permissions and links, so they depend on a POSIX system and must put back process-wide
 * settings before they check results.
 */
#include "PromptRecorder.h"
#include "SystemFixture.h"
#include "project/KDNodeGroup.h"
#include "project/PXEntity.h"
#include "project/PXNode.h"
#include "project/PXProject.h"
#include "project/PXSystem.h"
#include "project/PXXmlFile.h"

#include <QDirIterator>
#include <QThread>
#include <QTemporaryDir>
#include <QUndoCommand>
#include <QUndoStack>
#include <QtTest>

#include <csignal>
#include <sys/file.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

// The hand-written conveyor project with one defect each, opened as a user
// would: every defect is reported, and nothing in the project folder is
// written before the user has been told.
class TestProjectDefects : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void oneDefectVariants_data();
    void oneDefectVariants();
    void deepDocumentIsWrittenWithoutRecursion();
    void leftOutPartsAreToldBeforeTheCorrectedFolderIsSaved();
    void namesAreCheckedOnEdit();
    void failedWriteNamesTheSystemsCause_data();
    void failedWriteNamesTheSystemsCause();
    void savesKilledWhileWritingAreCleanedUpOnLoad();
    void savesKilledAreCleanedUpBesideEveryFileOfTheProject();
    void linkedFolderLeadingOutsideIsNotWritten();
    void linkedFolderInsideIsWrittenThroughTheLink();

private:
    // Copies the staged conveyor project, with the replacements made in its
    // system description and its project file under the given name, and a
    // top Makefile as a project that was built once has; gives the project file.
    QString copyProject(const QList<QPair<QByteArray, QByteArray>> &replacements = {},
                        const QString &projectName = "conveyor.tnx");
    // Gives the absolute path of a name relative to the copied project's folder; the file need not
    // exist.
    QString path(const QString &relative) const { return m_dir->filePath(relative); }
    // Every file and link of the project folder with its bytes (a link with its target).
    QMap<QString, QByteArray> snapshot() const;

    // Owns the folder on disk: replacing or destroying the object removes the folder and the
    // project copy in it.
    std::unique_ptr<QTemporaryDir> m_dir;
    // Holds the prompts of the running test in calls, as strings of the form kind|title|text. It
    // is null once a test has reset it to use a recorder of its own.
    std::unique_ptr<PromptRecorder> m_prompt;
};

namespace {

using Replacements = QList<QPair<QByteArray, QByteArray>>;

// Elements nested in each other without text: nested(2) gives <x><x></x></x>.
QByteArray nested(int depth)
{
    return QByteArray("<x>").repeated(depth) + QByteArray("</x>").repeated(depth);
}

// The beginning of the one warning that lists left-out parts; the rows append the parts, separated
// by line breaks.
const QString leftOut = "warning|Korvel|These parts of the system description could not be read and are left out; "
                        "saving the system removes them from its file:\n";
// The shared end of the refusals for nodes, node groups and entities. Memory groups have a wording
// of their own, without the rule about the first letter.
const QString notAnIdentifier = "cannot be used: a name begins with a letter and holds only letters, digits and _.";

} // namespace

void TestProjectDefects::init()
{
    // QtTest calls init() before each data row too, so a row never sees files or prompts left by
    // the row before it.
    m_dir = std::make_unique<QTemporaryDir>();
    m_prompt = std::make_unique<PromptRecorder>();
}

QString TestProjectDefects::copyProject(const Replacements &replacements, const QString &projectName)
{
    // A broken sample ends the whole run with qFatal, since the results of later rows would mean
    // nothing.
    if (!SystemFixture::copyTree(SAMPLE_PROJECTS_DIR "/conveyor", m_dir->path()))
        qFatal("the conveyor project cannot be copied");
    QByteArray system = SystemFixture::readAll(path("Configuration/conveyor.system"));
    for (const auto &replacement : replacements) {
        // Without this check a search text that no longer occurs in the sample would leave the
        // project free of the defect, and a row would test something other than its name says.
        if (!system.contains(replacement.first))
            qFatal("the conveyor project holds no %s", replacement.first.constData());
        // Each occurrence is replaced, and later pairs work on the result of earlier ones. A
        // search text must therefore be long enough to hit only the intended place.
        system.replace(replacement.first, replacement.second);
    }
    SystemFixture::writeAll(path("Configuration/conveyor.system"), system);
    QFile::rename(path("conveyor.tnx"), path(projectName));
    SystemFixture::writeAll(path("Makefile"), "include environment.mk\n");
    return path(projectName);
}

QMap<QString, QByteArray> TestProjectDefects::snapshot() const
{
    QMap<QString, QByteArray> files;
    // Hidden brings in names with a leading dot, such as unfinished saves, and System brings in
    // links whose target is missing. Linked folders are not entered, because FollowSymlinks is not
    // given.
    QDirIterator it(m_dir->path(), QDir::Files | QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QFileInfo info(it.next());
        const QString relative = QDir(m_dir->path()).relativeFilePath(info.filePath());
        // The link test comes first because isFile() looks through a link at its target. Folders
        // have no bytes to compare and get a fixed word, so an added or removed empty folder still
        // shows as a difference.
        files.insert(relative, info.isSymLink() ? info.symLinkTarget().toUtf8() : info.isFile() ? SystemFixture::readAll(info.filePath())
                                                                                               : QByteArray("folder"));
    }
    return files;
}

void TestProjectDefects::oneDefectVariants_data()
{
    QTest::addColumn<Replacements>("replacements");
    QTest::addColumn<QString>("projectName");
    // A critical message (a regular expression) refuses the project, and the
    // user is told that and why in one message box of the kind given in told:
    // "critical", or "question" where the project settings are offered to mend
    // the RTOS folder. Otherwise told is what the prompt tells while the project
    // opens.
    QTest::addColumn<QString>("critical");
    QTest::addColumn<QStringList>("told");
    // Only the first entry of told is used for a refused project, as the kind of message box.
    const QStringList refused{"critical"};
    const QStringList offered{"question"};
    const QString name = "conveyor.tnx";
    const QString allowedInName = "only letters, digits and . _ - + are taken literally.";
    const QString allowedInPath = "only letters, digits and . _ - + / , @ : are taken literally.";
    // The texts hold characters such as $, ( and | that mean something in a regular expression,
    // hence the escaping. The anchors make the whole message count, not just a part of it.
    auto escaped = [](const QString &text) { return "^" + QRegularExpression::escape(text) + "$"; };
    // A name that breaks a rule, told with the file and the line that hold it.
    auto atLine = [](int line, const QString &text) {
        return QString("^.+/Configuration/conveyor\\.system, line %1: ").arg(line) + QRegularExpression::escape(text)
            + "$";
    };
    auto parseError = [](const QString &text) {
        // Line and column are left open here; only the file and the reason are compared.
        return "^Parse error at line \\d+, column \\d+:\n.+/Configuration/conveyor\\.system: " + QRegularExpression::escape(text)
            + "$";
    };

    // The replacements are empty because the defect lies in the file name alone. The names hold
    // characters that a shell or make acts on: backticks, a pipe, an ampersand, a space and a
    // dollar sign.
    for (const QString &project : {QString("p`touch X`.tnx"), QString("p|touch X.tnx"), QString("p&touch X.tnx"),
                                   QString("p touch.tnx"), QString("p$(shell touch X).tnx")})
        QTest::newRow(qPrintable("project name " + project))
            << Replacements{} << project << escaped("The project name " + project + " cannot be used: it goes into the "
                                                    "build's commands, where " + allowedInName)
            << refused;
    for (const QByteArray &rtosDir : {QByteArray("/opt/`touch X`"), QByteArray("/opt/a|touch X"),
                                      QByteArray("/opt/a&amp;touch X"), QByteArray("/opt/$(shell touch X)")}) {
        // In the XML the ampersand is written as &amp;, but the message shows the value as parsed.
        // The row /opt/a&amp;touch X is thus expected as /opt/a&touch X.
        const QString shown = QString(rtosDir).replace("&amp;", "&");
        QTest::newRow(qPrintable("rtosDir " + shown))
            << Replacements{{"rtosDir=\"" SAMPLE_RTOS_DIR "\"", "rtosDir=\"" + rtosDir + "\""}} << name
            << escaped("The RTOS folder " + shown + " cannot be used: it goes into the build's commands, where "
                       + allowedInPath)
            << offered;
    }
    // The line numbers in these rows count lines of the sample's system file. The replacements
    // with a line number hold no line breaks, so they do not shift the count, but adding or
    // removing lines in the sample does.
    QTest::newRow("two nodes of one name")
        << Replacements{{"<node name=\"Historian\"", "<node name=\"Supervisor\""}} << name
        << atLine(89, "Two nodes are named Supervisor.") << refused;
    QTest::newRow("node group named like a node")
        << Replacements{{"<nodeGroup name=\"RightArm\"", "<nodeGroup name=\"Sorter\""}} << name
        << atLine(355, "The node group Sorter has the name of a node.") << refused;
    QTest::newRow("two node groups of one name")
        << Replacements{{"<nodeGroup name=\"RightArm\"", "<nodeGroup name=\"LeftArm\""}} << name
        << atLine(355, "Two node groups are named LeftArm.") << refused;
    QTest::newRow("node named as the generator names a member")
        << Replacements{{"<node name=\"Sorter\"", "<node name=\"LeftArm_ngs_cpu0\""}} << name
        << atLine(278, "The nodes LeftArm_ngs_cpu0 and LeftArm:cpu0 would both be built as the node LeftArm_ngs_cpu0.")
        << refused;
    QTest::newRow("two entities of one name")
        << Replacements{{"<task name=\"Sort\">", "<task name=\"Feed\">"}} << name << atLine(233, "Two entities are named Feed.")
        << refused;
    QTest::newRow("node name running make's shell")
        << Replacements{{"<node name=\"Sorter\"", "<node name=\"Scale$(shell touch X)\""}} << name
        << atLine(222, "The node name \"Scale$(shell touch X)\" " + notAnIdentifier) << refused;
    QTest::newRow("node group name with a dash")
        << Replacements{{"<nodeGroup name=\"RightArm\"", "<nodeGroup name=\"Right-Arm\""}} << name
        << atLine(355, "The node group name \"Right-Arm\" " + notAnIdentifier) << refused;
    QTest::newRow("entity name with a semicolon")
        << Replacements{{"<task name=\"Sort\">", "<task name=\"Hoist;x\">"}} << name
        << atLine(233, "The entity name \"Hoist;x\" " + notAnIdentifier) << refused;
    // Memory groups: the names that the new-group wizard refuses.
    const QString motion = "<memoryGroup name=\"Motion\">";
    // Isolated and Shared are well-formed names, but each already has a meaning for entities
    // outside the memory groups, so a group cannot take them.
    QTest::newRow("memory group named as an entity in no group")
        << Replacements{{motion.toUtf8(), "<memoryGroup name=\"Isolated\">"}} << name
        << atLine(493, "The memory group name \"Isolated\" cannot be used: it stands for an entity in no memory group.")
        << refused;
    QTest::newRow("memory group named as a hub in no group")
        << Replacements{{motion.toUtf8(), "<memoryGroup name=\"Shared\">"}} << name
        << atLine(493, "The memory group name \"Shared\" cannot be used: it stands for an entity in no memory group.")
        << refused;
    QTest::newRow("memory group name with a dash")
        << Replacements{{motion.toUtf8(), "<memoryGroup name=\"Mo-tion\">"}} << name
        << atLine(493, "The memory group name \"Mo-tion\" cannot be used: a name holds only letters, digits and _.")
        << refused;
    QTest::newRow("memory group named as an entity")
        << Replacements{{motion.toUtf8(), "<memoryGroup name=\"Sort\">"}} << name
        << atLine(493, "The memory group Sort has the name of an entity.") << refused;
    QTest::newRow("entity named as a memory group")
        << Replacements{{"<task name=\"Sort\">", "<task name=\"Motion\">"}} << name
        << atLine(493, "The memory group Motion has the name of an entity.") << refused;
    // The messages about body sources carry no file and line, so the plain pattern is used. One
    // row leaves the folder by relative steps, the next by an absolute path.
    QTest::newRow("body source above the project")
        << Replacements{{"Source/Sorter/sort.adb", "../../../../etc/hostname"}} << name
        << escaped("The source file ../../../../etc/hostname of the body SortBody lies outside the project folder.")
        << refused;
    QTest::newRow("absolute body source")
        << Replacements{{"Source/Sorter/sort.adb", "/etc/hostname"}} << name
        << escaped("The source file /etc/hostname of the body SortBody lies outside the project folder.") << refused;
    // A depth of 300 lies a little above the limit of 256. The far larger depths must end in the
    // same message, not in an exhausted stack.
    for (int depth : {300, 20000, 50000})
        QTest::newRow(qPrintable(QString("%1 elements nested in a link port").arg(depth)))
            << Replacements{{"<field name=\"channel\" type=\"integer\" value=\"2\"/>", nested(depth)}} << name
            << parseError("Elements are nested more than 256 levels deep.") << refused;
    // The byte FF occurs nowhere in valid UTF-8. The search text runs on to the closing tag, so
    // only an address that is directly followed by the end of its structure is changed.
    QTest::newRow("value that is not UTF-8")
        << Replacements{{"value=\"10.0.0.3\"/>\n            </structure>", "value=\"10.0.0.\xff\"/>\n            </structure>"}}
        << name << parseError("The file holds bytes that are not valid UTF-8 text.") << refused;
    // From here on critical is empty: the project opens, and told is the full list of prompts. A
    // dangling link costs only that link and a warning, not the project.
    QTest::newRow("link to a missing node")
        << Replacements{{"target=\"Historian\"", "target=\"Histerian\""}} << name << QString()
        << QStringList{leftOut + "the link from Supervisor:toHistorian to Histerian:toSupervisor: the node Histerian does not exist"};
    QTest::newRow("link to a missing port")
        << Replacements{{"target=\"Sorter\" sourcePort=\"toSorter\" targetPort=\"toFeeder\"",
                         "target=\"Sorter\" sourcePort=\"toSorter\" targetPort=\"toFedder\""}}
        << name << QString()
        << QStringList{leftOut + "the link from Feeder:toSorter to Sorter:toFedder: the node Sorter has no link port toFedder"};
    // Two bad links are told in one warning, joined by a line break. The first search text runs on
    // to the beginning of RightArm, so that only the link at the end of LeftArm is changed and one
    // written alike in another group is not.
    QTest::newRow("links of a group to a missing port")
        << Replacements{{"<netLink source=\"cpu0\" target=\"cpu1\" sourcePort=\"toPeer\" targetPort=\"toPeer\" "
                         "kind=\"unidirectional\"/>\n        </netLinks>\n    </nodeGroup>\n    <nodeGroup name=\"RightArm\"",
                         "<netLink source=\"cpu0\" target=\"cpu1\" sourcePort=\"toPeer\" targetPort=\"toPier\" "
                         "kind=\"unidirectional\"/>\n        </netLinks>\n    </nodeGroup>\n    <nodeGroup name=\"RightArm\""},
                        {"target=\"RightArm:cpu0\"", "target=\"RightArm:cpu2\""}}
        << name << QString()
        << QStringList{leftOut + "the link from LeftArm:cpu0:toPeer to LeftArm:cpu1:toPier: the node LeftArm:cpu1 has no link port "
                     "toPier\nthe link from LeftArm:cpu1:toMonitor to RightArm:cpu2:toGateway: the node RightArm:cpu2 "
                     "does not exist"};
}

void TestProjectDefects::oneDefectVariants()
{
    QFETCH(Replacements, replacements);
    QFETCH(QString, projectName);
    QFETCH(QString, critical);
    QFETCH(QStringList, told);
    const QString projectFile = copyProject(replacements, projectName);
    // Taken after the defect is planted and before loading, so that a difference later can only
    // come from opening the project.
    const QMap<QString, QByteArray> before = snapshot();
    // QtTest also fails the row if the announced message never comes, so this checks the log as
    // well as keeping it quiet.
    if (!critical.isEmpty())
        QTest::ignoreMessage(QtCriticalMsg, QRegularExpression(critical));

    PXProject project;
    // Loading succeeds exactly in the rows without a critical message.
    QCOMPARE(project.load(projectFile), critical.isEmpty());
    if (critical.isEmpty()) {
        QCOMPARE(m_prompt->calls, told);
    } else {
        const QString failure = m_prompt->projectFailure();
        // The recorded text begins with the kind and a bar, and the rest must match the same
        // pattern as the logged message. For "critical|" the match begins after nine characters.
        const QString kind = told.value(0) + "|";
        QVERIFY2(failure.startsWith(kind) && QRegularExpression(critical).match(failure.mid(kind.size())).hasMatch(),
                 qPrintable(failure));
    }
    // This holds for refused projects and for those opened with a warning: opening alone writes
    // nothing.
    QCOMPARE(snapshot(), before);
    // X is the file that "touch X" would create if part of a name were run as a command. The
    // snapshot covers only the project folder, so the current folder is looked at separately.
    QVERIFY(!QFile::exists(QDir::current().filePath("X")));
}

// A document deeper than a small stack holds in a recursive walk is written on
// a thread with such a stack. (The reader refuses documents this deep; their
// indented text grows with the square of the depth.)
void TestProjectDefects::deepDocumentIsWrittenWithoutRecursion()
{
    // With a stack of 256 KiB, 3000 levels leave about 87 bytes for a level, too little for a
    // recursive call that handles an element.
    const int depth = 3000;
    QDomDocument document;
    // Built from the deepest element up: each element is appended while it has no parent.
    QDomElement inner = document.createElement("x");
    inner.appendChild(document.createTextNode("deepest"));
    // The count begins at 1 because inner is already one element: 2999 turns wrap it into 3000.
    for (int level = 1; level < depth; ++level) {
        QDomElement outer = document.createElement("x");
        outer.appendChild(inner);
        inner = outer;
    }
    QDomElement root = document.createElement("system");
    root.appendChild(inner);
    document.appendChild(root);

    QByteArray bytes;
    std::unique_ptr<QThread> writer(QThread::create([&] { bytes = PXXmlFile::serialize(document); }));
    // The stack size takes effect only if it is set before the thread starts.
    writer->setStackSize(256 * 1024);
    writer->start();
    // The lambda writes into bytes by reference, so bytes may be read only once the thread has
    // ended. The wait gives up after a minute.
    QVERIFY(writer->wait(60000));
    // The root is named system and the text holds no tags, so the count is that of the nested
    // elements alone.
    QCOMPARE(bytes.count("<x>"), depth);
    QCOMPARE(bytes.count("</x>"), depth);
    // An element that holds only text stays on one line, without indentation added to the text.
    QVERIFY(bytes.contains("<x>deepest</x>"));
    QVERIFY(bytes.endsWith("</system>\n"));
}

namespace {

// Notes what the system file held when the user was told about left-out parts.
class SnapshotAtWarning : public PromptRecorder
{
public:
    explicit SnapshotAtWarning(QString systemFile) : m_systemFile(std::move(systemFile)) {}
    void showWarning(const QString &title, const QString &text) override
    {
        // The base class still records the call, so the order of the prompts can be checked as
        // usual.
        PromptRecorder::showWarning(title, text);
        // Read while the warning is being shown, before control returns to the load, so the bytes
        // show whether a save came earlier. The member stays empty if no warning is shown.
        systemAtWarning = SystemFixture::readAll(m_systemFile);
    }
    QByteArray systemAtWarning;

private:
    QString m_systemFile;
};

} // namespace

// A corrected RTOS folder is saved at once on opening; the user hears about
// the parts that the save will drop before it happens.
void TestProjectDefects::leftOutPartsAreToldBeforeTheCorrectedFolderIsSaved()
{
    // Two defects at once: the missing RTOS folder leads to a correction and so to a save, and the
    // misspelt node gives that save a link to drop.
    const QString projectFile =
        copyProject({{"rtosDir=\"" SAMPLE_RTOS_DIR "\"", "rtosDir=\"/no/such/rtos\""},
                     {"target=\"Historian\"", "target=\"Histerian\""}});
    const QString systemFile = path("Configuration/conveyor.system");
    const QByteArray original = SystemFixture::readAll(systemFile);
    // The usual recorder goes before the test's own one is made; m_prompt is null from here to the
    // end of the test.
    m_prompt.reset();
    SnapshotAtWarning prompt(systemFile);
    // Yes accepts the offer to open the settings, and the next line supplies the folder entered
    // there.
    prompt.answer = PXPrompt::Yes;
    prompt.settingsAnswers << SAMPLE_RTOS_DIR;
    // The pattern matches any text: that a critical message is logged matters here, not its
    // wording.
    QTest::ignoreMessage(QtCriticalMsg, QRegularExpression("."));
    PXProject project;
    QVERIFY(project.load(projectFile));
    QVERIFY(prompt.calls.first().startsWith("question|Korvel|The project " + projectFile + " could not be opened."));
    // After the question come the settings and then the warning, and nothing else.
    QCOMPARE(prompt.calls.mid(1), (QStringList{"settings", leftOut + "the link from Supervisor:toHistorian to "
                                                                     "Histerian:toSupervisor: the node Histerian does not exist"}));
    // The file was untouched when the warning appeared; the next two checks show that it was saved
    // afterwards, without the bad link.
    QCOMPARE(prompt.systemAtWarning, original);
    QVERIFY(SystemFixture::readAll(systemFile) != original);
    QVERIFY(!SystemFixture::readAll(systemFile).contains("Histerian"));
}

void TestProjectDefects::namesAreCheckedOnEdit()
{
    PXProject project;
    QVERIFY(project.load(copyProject()));
    PXSystem *system = project.system();
    PXNode *sorter = system->node("Sorter");
    KDNodeGroup *left = system->nodeGroups().first();
    PXEntity *feed = system->entity("Feed");
    // Nodes, node groups and entities are held to the same rule, so one list of names serves all
    // three.
    for (PXObject *object : QList<PXObject *>{sorter, left, feed}) {
        // The last three names break the rule at its edges: an underscore or a digit at the
        // beginning, and the empty name.
        for (const char *refused : {"Scale$(shell touch X)", "Hoist;x", "a-b", "_under", "9lives", ""})
            QVERIFY2(!object->isValidValue("name", refused), refused);
        QVERIFY(object->isValidValue("name", "Hoist_2"));
        // Asking whether a value would be valid changes nothing, so the object still passes with
        // its old name.
        QVERIFY(object->isValid());
    }
    // setValue() itself does not hold back a bad name; the object takes it and then reports itself
    // as invalid. No prompt comes up on the way, as the last check shows.
    sorter->setValue("name", "Hoist;x");
    QVERIFY(!sorter->isValid());
    feed->setValue("name", "a-b");
    QVERIFY(!feed->isValid());
    QVERIFY(m_prompt->calls.isEmpty());
}

void TestProjectDefects::failedWriteNamesTheSystemsCause_data()
{
    // The text is the system's own wording for the error, expected at the end of the message. It
    // also selects how the test makes the write fail.
    QTest::addColumn<QString>("cause");
    QTest::newRow("file too large") << "File too large";
    QTest::newRow("folder that is a file") << "Not a directory";
    QTest::newRow("folder without write permission") << "Permission denied";
}

void TestProjectDefects::failedWriteNamesTheSystemsCause()
{
    QFETCH(QString, cause);
    if (cause == "Permission denied" && ::geteuid() == 0)
        QSKIP("the superuser writes into any folder");
    PXProject project;
    QVERIFY(project.load(copyProject()));
    PXSystem *system = project.system();
    const QString systemFile = path("Configuration/conveyor.system");
    const QByteArray original = SystemFixture::readAll(systemFile);
    // The command changes no data, but pushing it leaves the undo stack in a state other than the
    // saved one.
    system->undoStack()->push(new QUndoCommand("edit"));

    struct rlimit limit;
    QCOMPARE(getrlimit(RLIMIT_FSIZE, &limit), 0);
    // Keeps the limits as they were. Only the soft limit is lowered below, which a process may
    // raise again up to the hard limit without special rights.
    const struct rlimit unlimited = limit;
    // By default this signal ends the process. When it is ignored, a write beyond the limit fails
    // with an error that the save can report.
    void (*handler)(int) = std::signal(SIGXFSZ, SIG_IGN);
    if (cause == "File too large") {
        // The system file is larger than 4096 bytes, so the save runs into the limit partway
        // through.
        limit.rlim_cur = 4096;
        QCOMPARE(setrlimit(RLIMIT_FSIZE, &limit), 0);
    } else if (cause == "Permission denied") {
        // Files in the folder can still be read, but none can be created, renamed or removed in
        // it.
        QVERIFY(QFile::setPermissions(path("Configuration"), QFile::ReadOwner | QFile::ExeOwner));
    } else {
        // With a file in the folder's place, the path to the system file leads through something
        // that is not a folder.
        QVERIFY(QDir(path("Configuration")).removeRecursively());
        SystemFixture::writeAll(path("Configuration"), "a file in the folder's place\n");
    }
    // The result is kept and checked only after limit, signal and permissions are put back. A
    // failed check returns from the function at once and would leave them in force for the tests
    // that follow.
    const bool saved = system->saveSystem(false);
    setrlimit(RLIMIT_FSIZE, &unlimited);
    std::signal(SIGXFSZ, handler);
    QFile::setPermissions(path("Configuration"), QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);

    QVERIFY(!saved);
    QCOMPARE(m_prompt->calls, QStringList{"critical|Korvel|Could not save " + systemFile + ":\n" + cause});
    // A failed save must not count the edit as saved, or the user could close the project and lose
    // it.
    QVERIFY(system->isModified());
    // In the excluded case the test itself removed the folder, so no original is left to compare.
    if (cause != "Not a directory") {
        QCOMPARE(SystemFixture::readAll(systemFile), original);
        // Hidden files are listed too, so a temporary file left by the failed save would show up
        // here.
        QCOMPARE(QDir(path("Configuration")).entryList(QDir::Files | QDir::Hidden), QStringList{"conveyor.system"});
    }
}

// A save that the kernel ends halfway (here by the file-size limit, whose signal
// the program ignores but this child does not) leaves its temporary file behind;
// the next load removes it, and every other one of ours, but not the file of a
// save that is still writing, nor files of the user that merely look alike.
void TestProjectDefects::savesKilledWhileWritingAreCleanedUpOnLoad()
{
    const QString projectFile = copyProject();
    {
        PXProject project;
        QVERIFY(project.load(projectFile));
        project.system()->undoStack()->push(new QUndoCommand("edit"));
        // The child gets its own copy of the loaded project and of the process settings, so limit
        // and signal handling change only there, while both processes see the same folder on disk.
        const pid_t child = ::fork();
        if (child == 0) {
            // Brings back the default action, so that going over the limit ends the child in the
            // middle of the write.
            std::signal(SIGXFSZ, SIG_DFL);
            const struct rlimit limit = {4096, 4096};
            ::setrlimit(RLIMIT_FSIZE, &limit);
            // The child is expected to die in this call. Should it return, _exit() ends the child
            // without running destructors, one of which would remove the folder that the parent
            // still uses.
            project.system()->saveSystem(false);
            ::_exit(0);
        }
        int status = 0;
        QCOMPARE(::waitpid(child, &status, 0), child);
        // Makes sure that the child died of the size limit; a save that merely failed could have
        // cleaned up after itself.
        QVERIFY(WIFSIGNALED(status) && WTERMSIG(status) == SIGXFSZ);
    }
    QDir configuration(path("Configuration"));
    const QStringList killed = configuration.entryList({".conveyor.system.korvel-save-*"}, QDir::Files | QDir::Hidden);
    QCOMPARE(killed.size(), 1);
    // The size equals the limit, so the file was cut off while it was being written.
    QCOMPARE(QFileInfo(configuration.filePath(killed.first())).size(), qint64(4096));
    // Each name misses the form of a temporary file in one way or more: the first has no such
    // ending, the second ends in seven characters where ours have six, and the third lacks the
    // leading dot.
    const QStringList kept{"conveyor.system.backup", ".conveyor.system.korvel-save-toolong", "notes.korvel-save-abcdef"};
    for (const QString &name : kept)
        SystemFixture::writeAll(configuration.filePath(name), "the user's\n");
    SystemFixture::writeAll(path(".conveyor.tnx.korvel-save-Ab12Cd"), "<project");
    // The name fits the pattern in full, so only the lock taken below tells this file from an
    // abandoned one.
    const QString writing = configuration.filePath(".conveyor.system.application.map.korvel-save-Zy98Xw");
    SystemFixture::writeAll(writing, "half");
    QFile stillWriting(writing);
    QVERIFY(stillWriting.open(QIODevice::ReadOnly));
    // The lock belongs to this open file, not to the process, so a second opening of the file
    // during the load meets it even within the same program. It lasts as long as stillWriting is
    // open.
    QCOMPARE(::flock(stillWriting.handle(), LOCK_EX), 0);

    PXProject project;
    QVERIFY(project.load(projectFile));
    // The clean-up is silent: the user is not told about removed leftovers.
    QCOMPARE(m_prompt->calls, QStringList());
    QVERIFY(!QFileInfo::exists(configuration.filePath(killed.first())));
    QVERIFY(!QFileInfo::exists(path(".conveyor.tnx.korvel-save-Ab12Cd")));
    QVERIFY(QFileInfo::exists(writing));
    for (const QString &name : kept)
        QVERIFY2(QFileInfo::exists(configuration.filePath(name)), qPrintable(name));
}

// Beside the sources and headers too, and beside the sources of the bodies that
// lie outside the project folder through a linked folder, where the saves wrote
// them; not beside other files elsewhere.
void TestProjectDefects::savesKilledAreCleanedUpBesideEveryFileOfTheProject()
{
    QTemporaryDir outside;
    const QString projectFile = copyProject();
    QVERIFY(QFile::rename(path("Source/Arms"), outside.filePath("Arms")));
    // The project still reaches its sources under the old path, now through a link to a folder
    // outside.
    QVERIFY(QFile::link(outside.filePath("Arms"), path("Source/Arms")));
    // Beside a source, a header, a file at the top of the project and a source behind the link.
    // The third name has two dots because the file it belongs to begins with a dot itself.
    const QStringList killed{path("Source/Feeder/.feed.c.korvel-save-Ab12Cd"), path("Include/.defs.h.korvel-save-Cd34Ef"),
                             path("..korvel-unfinished-save.korvel-save-Ef56Gh"),
                             outside.filePath("Arms/.grip.adb.korvel-save-Gh78Ij")};
    // Named in the same form, but one folder above Arms, where the project has no file.
    const QString elsewhere = outside.filePath(".notes.c.korvel-save-Ij90Kl");
    for (const QString &file : killed + QStringList(elsewhere))
        SystemFixture::writeAll(file, "half");

    PXProject project;
    QVERIFY(project.load(projectFile));
    QCOMPARE(m_prompt->calls, QStringList());
    for (const QString &file : killed)
        QVERIFY2(!QFileInfo::exists(file), qPrintable(file));
    QVERIFY(QFileInfo::exists(elsewhere));
}

void TestProjectDefects::linkedFolderLeadingOutsideIsNotWritten()
{
    QTemporaryDir outside;
    const QString projectFile = copyProject();
    QVERIFY(QFile::rename(path("Configuration"), outside.filePath("Configuration")));
    // The whole Configuration folder now lies elsewhere. The project can still be loaded through
    // the link, but a save would replace a file outside.
    QVERIFY(QFile::link(outside.filePath("Configuration"), path("Configuration")));
    const QString outsideFile = outside.filePath("Configuration/conveyor.system");
    const QByteArray original = SystemFixture::readAll(outsideFile);
    SystemFixture::writeAll(outside.filePath("environment.mk"), "RTOS_DIR=theirs\n");
    QVERIFY(QFile::link(outside.filePath("environment.mk"), path("environment.mk")));

    PXProject project;
    QVERIFY(project.load(projectFile));
    QVERIFY(!project.system()->saveSystem(true));
    // The message gives both the path inside the project and the place it really leads to. It is
    // the only prompt, so the refusal is told once.
    QCOMPARE(m_prompt->calls,
             QStringList{"critical|Korvel|Could not save " + path("Configuration/conveyor.system") + ":\nit would replace "
                         + QFileInfo(outsideFile).canonicalFilePath() + ", which lies outside the project folder "
                         + m_dir->path() + "."});
    QCOMPARE(SystemFixture::readAll(outsideFile), original);

    // environment.mk, written only when absent, is there: a link to a file elsewhere.
    QVERIFY(QFile::remove(path("environment.mk")));
    // QFile::exists() follows links and so reports this one as absent, while writing through it
    // would create missing.mk in the outside folder. The refusal has to look at where the link
    // leads.
    QVERIFY(QFile::link(outside.filePath("missing.mk"), path("environment.mk")));
    m_prompt->calls.clear();
    QVERIFY(!project.system()->writeEnvironment());
    QCOMPARE(m_prompt->calls.size(), 1);
    QVERIFY(m_prompt->calls.first().contains("lies outside the project folder"));
    // Shows that the refusal came before anything was created at the link's target.
    QVERIFY(!QFile::exists(outside.filePath("missing.mk")));
    QCOMPARE(SystemFixture::readAll(outside.filePath("environment.mk")), QByteArray("RTOS_DIR=theirs\n"));
}

void TestProjectDefects::linkedFolderInsideIsWrittenThroughTheLink()
{
    QTemporaryDir outside;
    const QString projectFile = copyProject();
    // Unlike in the test before, the target of the link stays inside the project folder, so saving
    // through it is allowed.
    QVERIFY(QFile::rename(path("Configuration"), path("Design")));
    QVERIFY(QFile::link(path("Design"), path("Configuration")));
    // Emptying the trash on saving must not reach files elsewhere either.
    SystemFixture::writeAll(outside.filePath("keep.c"), "int kept;\n");
    // If the trash were emptied through this link, keep.c would be deleted; the test looks for it
    // after the save.
    QVERIFY(QFile::link(outside.path(), path("Source/.trash")));

    PXProject project;
    QVERIFY(project.load(projectFile));
    // Gives the saved file a value to recognise it by; the empty command pushed next changes
    // nothing that could be seen in the file.
    project.system()->setValue("systemVersion", "2.4");
    project.system()->undoStack()->push(new QUndoCommand("edit"));
    QVERIFY(project.system()->saveSystem(false));
    // Putting the new file in place must replace the one in Design and leave the link to the
    // folder as a link.
    QVERIFY(QFileInfo(path("Configuration")).isSymLink());
    QVERIFY(SystemFixture::readAll(path("Design/conveyor.system")).contains("systemVersion=\"2.4\""));
    QCOMPARE(SystemFixture::readAll(outside.filePath("keep.c")), QByteArray("int kept;\n"));
    QVERIFY(m_prompt->calls.isEmpty());
}

QTEST_MAIN(TestProjectDefects)
#include "tst_ProjectDefects.moc"
