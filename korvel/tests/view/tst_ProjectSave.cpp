// A save of a project is one unit: the system description, its two position
// files, the sources that a rename edited without a page to show them and a
// missing environment.mk are all written, or none is. Whichever file cannot be
// written (one the user may not write, one changed outside whose overwriting
// the user declines, one at which the disk runs full), every file stays byte
// for byte as it was and nothing is left beside them, the user is told which
// file and why, and the project and the source stay modified. A source that
// holds a rename's edit asks before an outside change replaces it, as a shown
// page does.
#include "FullDiskFolder.h"
#include "ObeyingPermissionBits.h"
#include "PromptRecorder.h"
#include "PropertyTestSupport.h"
#include "SystemFixture.h"
#include "editor/FlowDocument.h"
#include "project/PXProject.h"
#include "project/PXSystemSave.h"
#include "view/Properties/PropertyListModel.h"
#include "workbench/ProjectCopy.h"

#include <QDirIterator>
#include <QTemporaryDir>
#include <QtTest>

#include <cerrno>
#include <cstring>
#include <functional>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// The source whose calls the rename of the hub Levels edits; no page shows it.
const QString sluice = QStringLiteral("Source/Locks/sluice.c");

// Renames the entity as the Properties dock does, in one undoable step.
void rename(PXSystem *system, const QString &name, const QString &typed)
{
    PropertyListModel dock(system->entity(name));
    QVERIFY(dock.setData(dock.index(propertyRow(&dock, "name"), 1), typed));
    dock.checkIsValid();
}

// Lets every user write the folder and all in it, except the file at path or,
// where there is no file, the folder in which it would be made.
// Makes the file, or the folder where a missing file would be made, read-only for
// its owner.
void makeReadOnly(const QString &path)
{
    const QString readOnly = QFileInfo::exists(path) ? path : QFileInfo(path).absolutePath();
    QVERIFY(::chmod(QFile::encodeName(readOnly).constData(), QFileInfo(readOnly).isDir() ? 0555 : 0444) == 0);
}

enum class Failure { ReadOnly, ChangedOutside, DiskFull };

} // namespace

Q_DECLARE_METATYPE(Failure)

class TestProjectSave : public QObject
{
    Q_OBJECT

private slots:
    void aSaveThatCannotWriteOneFileWritesNone_data();
    void aSaveThatCannotWriteOneFileWritesNone();
    void anOutsideChangeToAnUnshownEditedSourceAsks_data();
    void anOutsideChangeToAnUnshownEditedSourceAsks();
    void aCopyTakesTheEditedSourcesThatNoPageShows();
    void aSaveWhoseEnvironmentCannotBeWrittenWritesNothing();
    void aCopyGetsItsOwnFileForALinkedSource();
    void twoFilesOfTheSaveThatAreOneFileRefuseIt();

private:
    // Opens a copy of the harbour project in the folder, saved once so that its
    // position files and environment.mk are there, and renames its hub Levels,
    // whose calls in the source no page shows; null when it does not open. What
    // prepare does to the copy comes before it is opened.
    static std::unique_ptr<PXProject> openRenamed(const QString &folder,
                                                  const std::function<void()> &prepare = std::function<void()>());
};

std::unique_ptr<PXProject> TestProjectSave::openRenamed(const QString &folder, const std::function<void()> &prepare)
{
    auto project = std::make_unique<PXProject>();
    if (!SystemFixture::copyTree(SAMPLE_PROJECTS_DIR "/harbour", folder))
        return nullptr;
    if (prepare)
        prepare();
    if (!project->load(folder + "/harbour.tnx"))
        return nullptr;
    PXSystem *system = project->system();
    parseSources(system);
    if (!system->saveSystem(true))
        return nullptr;
    rename(system, "Levels", "Depths");
    return project;
}

void TestProjectSave::aSaveThatCannotWriteOneFileWritesNone_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<Failure>("failure");
    const QStringList files{"Configuration/harbour.system", "Configuration/harbour.system.topology.map",
                            "Configuration/harbour.system.application.map", sluice, "environment.mk"};
    for (const QString &file : files) {
        QTest::addRow("%s read-only", qPrintable(file)) << file << Failure::ReadOnly;
        // environment.mk is written only where there is none, so none is changed outside.
        if (file != "environment.mk")
            QTest::addRow("%s changed outside, not overwritten", qPrintable(file)) << file << Failure::ChangedOutside;
        QTest::addRow("%s on a full disk", qPrintable(file)) << file << Failure::DiskFull;
    }
}

void TestProjectSave::aSaveThatCannotWriteOneFileWritesNone()
{
    QFETCH(QString, file);
    QFETCH(Failure, failure);
    QTemporaryDir dir;
    std::unique_ptr<FullDiskFolder> disk;
    if (failure == Failure::DiskFull) {
        disk = std::make_unique<FullDiskFolder>();
        if (!disk->isTmpfs())
            QSKIP("without a tmpfs of its own the disk does not run full at one file of several");
    }
    const QString folder = (disk ? disk->path() : dir.path()) + "/harbour";
    PromptRecorder prompt;
    const std::unique_ptr<PXProject> project = openRenamed(folder);
    QVERIFY(project);
    PXSystem *system = project->system();
    const QString path = folder + '/' + file;
    if (file == "environment.mk")
        QVERIFY(QFile::remove(path));
    FlowDocument *source = system->watchSourceFile(folder + '/' + sluice, QString());
    QVERIFY(source && source->isModified() && !source->isOpenInEditor());
    QVERIFY(system->isModified());
    const QString told = "not saved, the system modified, the source modified\n";
    QString expected;
    switch (failure) {
    case Failure::ReadOnly:
        makeReadOnly(path);
        expected = told + "critical|Korvel|Could not save " + path + ":\n" + std::strerror(EACCES);
        break;
    case Failure::ChangedOutside:
        SystemFixture::writeAll(path, SystemFixture::readAll(path) + "\n<!-- changed elsewhere -->\n");
        prompt.answer = PXPrompt::No;
        expected = told + "question|Korvel|The file " + path
            + " has been changed outside Korvel since Korvel last read or saved it.\nDo you want to overwrite it?";
        break;
    case Failure::DiskFull:
        expected = told + "critical|Korvel|Could not save " + path + ":\n" + disk->noRoom();
        break;
    }
    const QMap<QString, QByteArray> before = SystemFixture::tree(folder);
    if (failure == Failure::DiskFull) {
        // Room for the files written before it, whole pages each.
        std::size_t room = 0;
        PXSystemSave::Options options;
        options.sources = {source};
        const QList<PXSystemSave::File> written = PXSystemSave(system, system->systemFilePath(), options).files();
        for (auto it = written.cbegin(); it != written.cend() && it->path != path; ++it)
            room += (std::size_t(it->bytes.size()) + 4095) / 4096 * 4096;
        disk->fill(room);
    }
    prompt.calls.clear();
    const auto save = [&] {
        const bool saved = system->saveSystem(false);
        return QString("%1, the system %2, the source %3\n")
                   .arg(saved ? "saved" : "not saved", system->isModified() ? "modified" : "clean",
                        source->isModified() ? "modified" : "clean")
            + prompt.calls.join('\n');
    };
    const QString outcome = failure == Failure::ReadOnly ? obeyingPermissionBits(save) : save();
    if (disk)
        disk->release();
    ::chmod(QFile::encodeName(QFileInfo(path).absolutePath()).constData(), 0777);

    QCOMPARE(outcome, expected);
    QCOMPARE(SystemFixture::tree(folder), before);
}

void TestProjectSave::anOutsideChangeToAnUnshownEditedSourceAsks_data()
{
    QTest::addColumn<bool>("reload");
    QTest::newRow("Yes") << true;
    QTest::newRow("No") << false;
}

// Yes takes the other program's text and drops the rename's edit of it; No
// keeps the edit, and the save asks before it overwrites the other program's.
void TestProjectSave::anOutsideChangeToAnUnshownEditedSourceAsks()
{
    QFETCH(bool, reload);
    QTemporaryDir dir;
    PromptRecorder prompt;
    const std::unique_ptr<PXProject> project = openRenamed(dir.path());
    QVERIFY(project);
    PXSystem *system = project->system();
    const QString path = dir.filePath(sluice);
    FlowDocument *source = system->watchSourceFile(path, QString());
    QVERIFY(source && source->isModified() && !source->isOpenInEditor());
    const QByteArray ours = source->fileBytes();
    QVERIFY(ours.contains("L1_PutPacket(Depths,"));
    const QByteArray theirs = SystemFixture::readAll(path) + "/* changed elsewhere */\n";
    prompt.answer = reload ? PXPrompt::Yes : PXPrompt::No;
    SystemFixture::writeAll(path, theirs);

    QTRY_COMPARE_WITH_TIMEOUT(prompt.calls.size(), 1, 20000);
    QCOMPARE(prompt.calls.first(), "question|Korvel|The file " + path
                                       + " has been modified outside of editor.\nDo you want to reload it?\n"
                                         "Reloading discards the changes you have not saved.");
    QCOMPARE(source->isModified(), !reload);
    QCOMPARE(source->fileBytes(), reload ? theirs : ours);

    prompt.calls.clear();
    prompt.answer = PXPrompt::Yes;
    QVERIFY(system->saveSystem(false));
    const QStringList asked{"question|Korvel|The file " + path
                            + " has been changed outside Korvel since Korvel last read or saved it.\n"
                              "Do you want to overwrite it?"};
    QCOMPARE(prompt.calls, reload ? QStringList() : asked);
    QCOMPARE(SystemFixture::readAll(path), reload ? theirs : ours);
    QVERIFY(!source->isModified());
    QVERIFY(SystemFixture::readAll(system->systemFilePath()).contains("\"Depths\""));
}

// Save As writes the rename's edit of a source that no page shows into the
// copy, beside the system description that names the new name; the project
// copied keeps its files.
void TestProjectSave::aCopyTakesTheEditedSourcesThatNoPageShows()
{
    QTemporaryDir dir;
    PromptRecorder prompt;
    const std::unique_ptr<PXProject> project = openRenamed(dir.filePath("harbour"));
    QVERIFY(project);
    const QMap<QString, QByteArray> before = SystemFixture::tree(dir.filePath("harbour"));

    QVERIFY(ProjectCopy::saveAs(project.get(), dir.filePath("copy/copy.tnx")));
    QVERIFY(SystemFixture::readAll(dir.filePath("copy/" + sluice)).contains("L1_PutPacket(Depths,"));
    QVERIFY(SystemFixture::readAll(dir.filePath("copy/Configuration/copy.system")).contains("\"Depths\""));
    QCOMPARE(SystemFixture::tree(dir.filePath("harbour")), before);
    QCOMPARE(prompt.calls, QStringList());
}

// environment.mk, written with the save, cannot name an RTOS folder that would
// run a command in the build: the whole save is refused, before anything is written.
void TestProjectSave::aSaveWhoseEnvironmentCannotBeWrittenWritesNothing()
{
    QTemporaryDir dir;
    PromptRecorder prompt;
    const std::unique_ptr<PXProject> project = openRenamed(dir.path());
    QVERIFY(project);
    PXSystem *system = project->system();
    QVERIFY(QFile::remove(dir.filePath("environment.mk")));
    system->setValue("rtosDir", "$(shell touch x)");
    const QMap<QString, QByteArray> before = SystemFixture::tree(dir.path());

    QVERIFY(!system->saveSystem(false));
    QCOMPARE(prompt.calls, QStringList("critical|Korvel|The system was not saved: environment.mk, which the save "
                                       "writes, cannot be written for it. The RTOS folder $(shell touch x) cannot be "
                                       "used: it goes into the build's commands, where only letters, digits and . _ "
                                       "- + / , @ : are taken literally."));
    QVERIFY(system->isModified());
    QCOMPARE(SystemFixture::tree(dir.path()), before);
}

// A source that is a link to a file outside the project, which another project
// shares, stays a link in the copy; Save As writes the rename's edit into a file
// of the copy's own in its place, and the file outside keeps what the old
// project, which still calls the old name, wrote there.
void TestProjectSave::aCopyGetsItsOwnFileForALinkedSource()
{
    QTemporaryDir dir;
    PromptRecorder prompt;
    const QString shared = dir.filePath("shared/sluice.c");
    const std::unique_ptr<PXProject> project = openRenamed(dir.filePath("harbour"), [&] {
        QVERIFY(QDir().mkpath(dir.filePath("shared")));
        QVERIFY(QFile::rename(dir.filePath("harbour/" + sluice), shared));
        QVERIFY(QFile::link(shared, dir.filePath("harbour/" + sluice)));
    });
    QVERIFY(project);
    const QByteArray sharedBefore = SystemFixture::readAll(shared);
    QVERIFY(sharedBefore.contains("L1_PutPacket(Levels,"));

    QVERIFY(ProjectCopy::saveAs(project.get(), dir.filePath("copy/copy.tnx")));
    const QString copied = dir.filePath("copy/" + sluice);
    QVERIFY(!QFileInfo(copied).isSymLink());
    QVERIFY(SystemFixture::readAll(copied).contains("L1_PutPacket(Depths,"));
    QCOMPARE(SystemFixture::readAll(shared), sharedBefore);
    QVERIFY(QFileInfo(dir.filePath("harbour/" + sluice)).isSymLink());
    QCOMPARE(prompt.calls, QStringList());
}

// Two sources that a rename edited, of which another program has since made one
// a link to the other: the file cannot hold both, so the save refuses, naming
// both, before it asks anything, and writes no file.
void TestProjectSave::twoFilesOfTheSaveThatAreOneFileRefuseIt()
{
    QTemporaryDir dir;
    PromptRecorder prompt;
    const QString gate = "Source/Locks/gate.c";
    const std::unique_ptr<PXProject> project = openRenamed(dir.path(), [&] {
        SystemFixture::writeAll(dir.filePath(gate), "void Gate(void)\n{\n    L1_PutPacket(Levels, 0);\n}\n");
        const QString systemPath = dir.filePath("Configuration/harbour.system");
        const QByteArray listed = "<sourceFile value=\"" + sluice.toUtf8() + "\" />";
        SystemFixture::writeAll(systemPath, SystemFixture::readAll(systemPath)
                                                .replace(listed, listed + "<sourceFile value=\"" + gate.toUtf8() + "\" />"));
    });
    QVERIFY(project);
    PXSystem *system = project->system();
    FlowDocument *gateSource = system->watchSourceFile(dir.filePath(gate), QString());
    QVERIFY(gateSource && gateSource->isModified());
    QVERIFY(QFile::remove(dir.filePath(gate)));
    QVERIFY(QFile::link("sluice.c", dir.filePath(gate)));
    const QMap<QString, QByteArray> before = SystemFixture::tree(dir.path());

    QVERIFY(!system->saveSystem(false));
    // The sources come in no fixed order: either may be named first.
    const auto told = [&](const QString &first, const QString &second) {
        return "critical|Korvel|Could not save " + dir.filePath(first) + ":\nit is the file "
            + QFileInfo(dir.filePath(sluice)).canonicalFilePath() + ", and so is " + dir.filePath(second)
            + ", which the same save writes: the file cannot hold both, so neither is written.";
    };
    QCOMPARE(prompt.calls.size(), 1);
    QVERIFY2(prompt.calls.first() == told(sluice, gate) || prompt.calls.first() == told(gate, sluice),
             qPrintable(prompt.calls.first()));
    QCOMPARE(SystemFixture::tree(dir.path()), before);
    QVERIFY(system->isModified());
}

QTEST_MAIN(TestProjectSave)
#include "tst_ProjectSave.moc"
