// Every writer of a file the user keeps, on a full disk: the write fails, the
// user is told once with the file's name and the cause, the old file stays
// byte for byte (a new one is not left behind half written), no temporary file
// remains, and what was being saved stays modified.
#include "PromptRecorder.h"
#include "FullDiskFolder.h"
#include "WorkbenchTestSupport.h"
#include "editor/FlowDocument.h"
#include "project/PXLanguageTemplate.h"
#include "project/PXProject.h"
#include "project/PXSystem.h"
#include "project/scenes/TopologyScene.h"
#include "workbench/NewProjectFiles.h"
#include "workbench/PlainSourcePage.h"
#include "workbench/ProjectCopy.h"

#include <QDomDocument>
#include <QTextEdit>
#include <QUndoCommand>
#include <QUndoStack>
#include <QtTest>

#include <functional>

namespace {

// Every entry under the folder, relative to it, sorted.
QStringList entries(const QString &folder)
{
    QStringList found;
    // Hidden and system entries count too, since a leftover temporary file may start with a dot
    // and a plain listing would skip it.
    QDirIterator it(folder, QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        found << it.next().mid(folder.size() + 1);
    // QDirIterator promises no order, so two listings of the same tree can be compared only once
    // sorted.
    found.sort();
    return found;
}

// The file's bytes; null when there is no file.
QByteArray contents(const QString &path)
{
    // QCOMPARE takes a null and an empty QByteArray as equal, so an empty file left where there
    // was none shows up only in the list of entries.
    return QFileInfo::exists(path) ? readFile(path) : QByteArray();
}

// A language template that makes task_<name>.c in Source/Tasks.
PXLanguageTemplate taskTemplate()
{
    QDomDocument document;
    document.setContent(QStringLiteral("<language_template location='Source/Tasks' name='body' extension='c' "
                                       "prefix='task'>void %3(void) { }</language_template>"));
    PXLanguageTemplate made;
    made.loadMetamodel(document.documentElement());
    return made;
}

} // namespace

// The writers, one per row.
enum class Writer
{
    SourceDocument,
    PlainSourcePage,
    NewProject,
    SystemDescription,
    PositionFile,
    ProjectFile,
    Environment,
    Makefile,
    SaveProjectAs,
    TemplateSource,
};

// Lets QtTest keep a Writer in a data column and fetch it back; the macro has to stand at global
// scope, after the enum.
Q_DECLARE_METATYPE(Writer)

class TestFullDisk : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        const FullDiskFolder disk;
        qInfo("The disk runs full on %s.", disk.isTmpfs() ? "a tmpfs of its own" : "a file-size limit of 0 bytes");
    }
    // QtTest calls this before each row of writeFails, not once for the whole run.
    void init() { clearSettings(); }

    void writeFails_data()
    {
        QTest::addColumn<Writer>("writer");
        // The file whose bytes must stay as they were (relative to the project
        // folder, "@" for the folder of the test), and how the failure is told.
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("message");
        // The recorded form is kind, title and text, parted by bars. writeFails() fills in @file,
        // @cause and a bare @ once the folder of the test is known.
        const QString couldNotSave = "critical|Korvel|Could not save @file:\n@cause";
        QTest::newRow("source document") << Writer::SourceDocument << "Source/Board/controller.c"
                                         << "warning|Application|Cannot write file @file:\n@cause.";
        QTest::newRow("plain source page") << Writer::PlainSourcePage << "Source/Monitor/logger.c"
                                           << "critical|Korvel|Cannot save @file:\n@cause";
        QTest::newRow("new project") << Writer::NewProject << "@/demo/demo.tnx" << couldNotSave;
        QTest::newRow("system description") << Writer::SystemDescription << "Configuration/sample.system"
                                            << couldNotSave;
        QTest::newRow("position file") << Writer::PositionFile << "Configuration/sample.system.topology.map"
                                       << couldNotSave;
        QTest::newRow("project file") << Writer::ProjectFile << "sample.tnx" << couldNotSave;
        QTest::newRow("environment.mk") << Writer::Environment << "environment.mk" << couldNotSave;
        QTest::newRow("Makefile") << Writer::Makefile << "Makefile" << couldNotSave;
        // The file watched is the copy's project file, but the message names the first folder that
        // could not be made, so it has no @file.
        QTest::newRow("Save Project As") << Writer::SaveProjectAs << "@/copy/copy.tnx"
                                         << "critical|Korvel|The copy in @/copy is incomplete; these could not be made:\n"
                                            "@/copy/Source/";
        QTest::newRow("new source from a template") << Writer::TemplateSource << "Source/Tasks/task_Blink.c"
                                                    << couldNotSave;
    }

    void writeFails()
    {
        QFETCH(Writer, writer);
        QFETCH(QString, file);
        QFETCH(QString, message);
        FullDiskFolder disk;
        QVERIFY(disk.isValid());
        copyTree(SAMPLE_PROJECTS_DIR "/sample", disk.path() + "/sample");
        const QString folder = disk.path() + "/sample";
        // With the test's folder at /tmp/d, "@/demo/demo.tnx" becomes /tmp/d/demo/demo.tnx, and
        // "sample.tnx" becomes /tmp/d/sample/sample.tnx.
        const QString path = file.startsWith('@') ? file.replace('@', disk.path()) : folder + '/' + file;
        // The bare @ goes last: replaced first, it would turn "@file" into the folder's path
        // followed by "file".
        message.replace("@file", path).replace("@cause", disk.noRoom()).replace('@', disk.path());
        PromptRecorder prompt;
        MainWindow window;
        PXProject project;
        QVERIFY(project.load(folder + "/sample.tnx"));
        PXSystem *system = project.system();
        // Declared after the window it is given, so it is destroyed before it.
        std::unique_ptr<PlainSourcePage> page;
        // These two rows start without their file, to show that a failed write leaves no new one
        // behind.
        if (writer == Writer::Environment || writer == Writer::Makefile) {
            QFile::remove(path);
            QVERIFY(!QFileInfo::exists(path));
        }
        // Taken after the project is loaded, so whatever loading leaves on the disk belongs to the
        // starting state.
        const QByteArray before = contents(path);
        QStringList entriesBefore = entries(disk.path());
        // What is being saved, and whether it is still marked modified.
        std::function<bool()> modified = [] { return true; };

        // Each case prepares its change while there is still room and fills the disk just before
        // the write, so that only the writer under test meets the full disk. Cases with something
        // to keep modified also replace the check in modified; for the others it stays true.
        const auto save = [&]() -> bool {
            switch (writer) {
            case Writer::SourceDocument: {
                FlowDocument *document = system->watchSourceFile(path, QString());
                QTextCursor(document).insertText("int added;\n");
                modified = [document] { return document->isModified(); };
                disk.fill();
                return document->save();
            }
            case Writer::PlainSourcePage:
                page = std::make_unique<PlainSourcePage>(&window, path);
                page->editor()->insertPlainText("int added;\n");
                modified = [&page] { return page->isModified(); };
                disk.fill();
                page->save();
                // The outcome is read from the page's modified mark, not from what save() returns.
                return !page->isModified();
            case Writer::NewProject:
                disk.fill();
                return NewProjectFiles::write(path, SAMPLE_RTOS_DIR);
            case Writer::SystemDescription:
                // The bare command changes nothing in the system, but pushing it takes the undo
                // stack out of its clean state.
                system->undoStack()->push(new QUndoCommand("edit"));
                modified = [system] { return system->isModified(); };
                disk.fill();
                return system->saveSystem(false);
            case Writer::PositionFile:
                disk.fill();
                return system->topologyScene()->saveMap(path);
            case Writer::ProjectFile:
                disk.fill();
                return project.save(path);
            case Writer::Environment:
                disk.fill();
                return system->writeEnvironment();
            case Writer::Makefile:
                disk.fill();
                return project.writeMakefile();
            case Writer::SaveProjectAs:
                disk.fill();
                return ProjectCopy::saveAs(&project, path);
            case Writer::TemplateSource:
                QDir(folder).mkpath("Source/Tasks");
                // Listed again because mkpath may just have made Source/Tasks, which the last
                // comparison would otherwise take for something the failed write left.
                entriesBefore = entries(disk.path());
                disk.fill();
                return taskTemplate().createFile(folder, "Blink");
            }
            // A writer without a case would count as saved and fail the test.
            return true;
        };
        // Drops what was recorded while the window was made and the project loaded, so the count
        // below is about the save alone.
        prompt.calls.clear();
        const bool saved = save();
        // Comes before the checks because a file-size limit holds for the whole process, and would
        // also stop a test log written to a file.
        disk.release();

        QVERIFY(!saved);
        // The copy lists every file it could not make, in the order of the folders.
        QCOMPARE(prompt.calls.size(), 1);
        // Only the start is compared, as the list of a failed copy goes on after its first folder.
        QVERIFY2(prompt.calls.first().startsWith(message), qPrintable(prompt.calls.first()));
        QVERIFY(modified());
        QCOMPARE(contents(path), before);
        // Covers the whole folder of the test, so the new demo and copy folders must be gone as
        // well.
        QCOMPARE(entries(disk.path()), entriesBefore);
        // After a failed Save Project As the project still belongs to its old folder, not to the
        // copy.
        QCOMPARE(project.projectDirectory(), folder);
    }
};

QTEST_MAIN(TestFullDisk)
#include "tst_FullDisk.moc"
