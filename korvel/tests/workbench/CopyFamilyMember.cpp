/*
 * Runs one member of a family of Save Project As tests and tells its outcome. A run adds a tree
 * drawn from a seed to a copy of the sample project in a temporary folder, opens it in a real main
 * window, triggers the command with the wizard answered by a timer, and hands snapshots from
 * before and after to CopyComparison. The outcome can be written as one line of tab-separated
 * fields and read back by parse(), so the escaping on the two sides must stay in step. The rest
 * reads a member's settings from arguments and removes its folder.
 */
#include "CopyFamilyMember.h"

#include "GrowingFileWriter.h"

#include "PromptRecorder.h"
#include "WorkbenchTestSupport.h"
#include "dialog/ProjectLocationPage.h"
#include "dialog/ProjectWizards.h"
#include "project/PXProject.h"

#include <QAbstractButton>
#include <QAction>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QSet>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>

#include <cerrno>
#include <climits>
#include <cstring>
#include <cstdlib>
#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Both typed into the wizard and used by run() to work out where the copy should be, so the two
// cannot drift apart.
const char copyName[] = "copy";

// The recorder, with the Save Project As wizard itself shown and answered: the
// copy's name typed, its location base the folder given, and Finish pressed.
class WizardPrompt : public PromptRecorder
{
public:
    explicit WizardPrompt(const QString &locationBase)
        : m_locationBase(locationBase)
    {
    }

    QString saveProjectAs(const QString &projectFolder) override
    {
        // The base class records the call, and run() later looks for that record as the first one
        // to know that the wizard was asked for.
        PromptRecorder::saveProjectAs(projectFolder);
        // The location base goes to the wizard through this setting, so it is stored before the
        // wizard is made.
        PXSettings::instance()->setLastSaveAsDirectory(m_locationBase);
        SaveProjectAsWizard wizard(projectFolder);
        // exec() below blocks, so the answers are queued beforehand and run once its event loop
        // starts. With the wizard as context, the timer cannot fire after the wizard is gone.
        QTimer::singleShot(0, &wizard, [&wizard] {
            QTest::keyClicks(wizard.locationPage()->nameField(), QLatin1String(copyName));
            wizard.button(QWizard::FinishButton)->click();
            if (wizard.isVisible())
                wizard.reject(); // refused: as Cancel after the warning
        });
        // An empty path stands for a cancelled wizard.
        return wizard.exec() == QDialog::Accepted ? wizard.projectPath() : QString();
    }

private:
    QString m_locationBase;
};

// run() compares folders as text and CopyComparison wants them without links on the way, so a
// temporary folder reached through a link must be resolved first. If that fails, the path is used
// as given.
QByteArray realFolder(const QString &path)
{
    char resolved[PATH_MAX];
    return ::realpath(QFile::encodeName(path).constData(), resolved) ? QByteArray(resolved) : QFile::encodeName(path);
}

bool exists(const QByteArray &path)
{
    struct stat status;
    // lstat does not follow links, so a link with no target counts as existing.
    return ::lstat(path.constData(), &status) == 0;
}

// A text for one field of a line: its control bytes as \\xNN, read back as they are.
QByteArray oneLine(const QString &text)
{
    QByteArray out;
    for (const char c : text.toUtf8()) {
        // A tab or line break left in a detail would split the field or the line that parse()
        // reads.
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f)
            out += "\\x" + QByteArray::number(static_cast<unsigned char>(c), 16).rightJustified(2, '0');
        else
            out += c;
    }
    return out;
}

// Undoes CopyComparison::shown(), which escapes backslashes too, so each \xNN in its result stands
// for one byte: "a\x3ab" becomes "a:b". An incomplete sequence at the end is kept as it is.
QByteArray unescaped(const QByteArray &text)
{
    QByteArray out;
    for (int i = 0; i < text.size(); ++i) {
        if (text[i] == '\\' && i + 3 < text.size() && text[i + 1] == 'x') {
            out += char(text.mid(i + 2, 2).toInt(nullptr, 16));
            // Three of the four characters are skipped here, and the loop's own step takes the
            // fourth.
            i += 3;
        } else {
            out += text[i];
        }
    }
    return out;
}

} // namespace

QStringList CopyFamilyMember::Outcome::kinds() const
{
    // A run that reached no judgement has its verdict as its only kind, so "broken" can be counted
    // like a kind of difference. A right run gives an empty list.
    if (verdict != QLatin1String("right") && verdict != QLatin1String("wrong"))
        return {verdict};
    QSet<QString> found;
    for (const Difference &difference : differences)
        found.insert(difference.kind);
    // A QSet has no fixed order, so sorting makes the lists of two outcomes comparable.
    QStringList sorted = found.values();
    sorted.sort();
    return sorted;
}

QByteArray CopyFamilyMember::Outcome::line() const
{
    // The first four fields are always written, even when empty, because parse() finds them by
    // position. Differences follow, and then the note if there is one.
    QList<QByteArray> fields{CopyComparison::shown(name.toUtf8()), verdict.toUtf8(), QByteArray::number(milliseconds),
                             forms.join(QLatin1Char(',')).toUtf8()};
    for (const Difference &difference : differences) {
        // Colons in the path are escaped, so that the first ": " after it surely begins the
        // detail. A difference of the whole copy has an empty path: "left-behind@copy:: 3 entries
        // left in the failed copy".
        fields << (difference.kind + QLatin1Char('@') + difference.form).toUtf8() + ':' + CopyComparison::shown(difference.path, ":")
                + ": " + oneLine(difference.detail);
    }
    if (!note.isEmpty())
        fields << "note: " + oneLine(note);
    return fields.join('\t');
}

CopyFamilyMember::Outcome CopyFamilyMember::Outcome::parse(const QByteArray &line)
{
    Outcome outcome;
    const QList<QByteArray> fields = line.split('\t');
    // A line cut short gives an outcome with nothing filled in.
    if (fields.size() < 4)
        return outcome;
    outcome.name = QString::fromUtf8(unescaped(fields[0]));
    outcome.verdict = QString::fromUtf8(fields[1]);
    outcome.milliseconds = fields[2].toLongLong();
    // Without skipping empty parts, an outcome with no forms would come back with one empty form.
    outcome.forms = QString::fromUtf8(fields[3]).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (int i = 4; i < fields.size(); ++i) {
        const QByteArray &field = fields[i];
        if (field.startsWith("note: ")) {
            outcome.note = QString::fromUtf8(field.mid(6));
            continue;
        }
        const int at = field.indexOf('@');
        const int colon = field.indexOf(':', at);
        // The search starts right after the colon that ends the form, so an empty path is found as
        // well: in "left-behind@copy::" followed by a space, the colons are at 16 and 17, and the
        // path between them has length 0.
        const int end = field.indexOf(": ", colon + 1);
        // A field without all three separators is passed over, and the rest of the line is still
        // read.
        if (at < 0 || colon < 0 || end < 0)
            continue;
        // Only the path is unescaped. The detail keeps its \xNN for control bytes, and so does the
        // note.
        outcome.differences << Difference{QString::fromUtf8(field.left(at)),
                                          QString::fromUtf8(field.mid(at + 1, colon - at - 1)),
                                          unescaped(field.mid(colon + 1, end - colon - 1)),
                                          QString::fromUtf8(field.mid(end + 2))};
    }
    return outcome;
}

CopyFamilyMember::Outcome CopyFamilyMember::run(const Settings &settings)
{
    Outcome outcome;
    outcome.name = settings.name.isEmpty() ? QString::number(settings.tree.seed) : settings.name;
    QTemporaryDir work;
    // Removal is left to removeTree() at the end, which first opens up folders that lack
    // permissions, or does not happen at all when the folder is to be kept.
    work.setAutoRemove(false);
    const QByteArray workFolder = realFolder(work.path());
    const QByteArray project = workFolder + "/project";
    copyTree(settings.sampleProject.isEmpty() ? QStringLiteral(SAMPLE_PROJECTS_DIR "/sample") : settings.sampleProject,
             QFile::decodeName(project));
    ::mkdir((project + "/Include").constData(), 0755);
    // Without a place asked for, odd seeds put the copy beside the project and even ones deeper:
    // seed 3 is beside, seed 4 deeper.
    const Settings::Place place = settings.place != Settings::ByTheSeed ? settings.place
                                  : settings.tree.seed % 2 ? Settings::Beside : Settings::Deeper;
    // Beside the project, a relative link out of it leads to the same place with the same text. In
    // the deeper place it does not, so there such links must be rewritten.
    const QByteArray locationBase = place == Settings::Beside ? workFolder : workFolder + "/deeper/copies";
    const QByteArray copyFolder = locationBase + '/' + copyName;

    CopyComparison::Inputs inputs;
    try {
        const CopyFamilyTree tree = CopyFamilyTree::make(settings.tree, project, workFolder + "/outside");
        outcome.forms = tree.drawnForms();
        inputs.growingFile = tree.growingFile();

        clearSettings();
        WizardPrompt prompt(QFile::decodeName(locationBase));
        MainWindow window;
        QMetaObject::invokeMethod(&window, "openProject", Q_ARG(QString, QFile::decodeName(project + "/sample.tnx")));
        // A project that does not open says nothing about copying, so the run ends as "broken"
        // rather than "wrong".
        if (!window.project())
            throw std::runtime_error("the project did not open: " + prompt.calls.join(" / ").toStdString());
        // Drops what opening the project recorded, so that the first call from here on is the
        // wizard's and the others are boxes shown by the command.
        prompt.calls.clear();

        inputs.originalFolder = project;
        inputs.copyFolder = copyFolder;
        const QList<QByteArray> tops{"Source", "Include"};
        // Taken after the project was opened, so that a change made by opening it is not blamed on
        // the command.
        inputs.before = TreeSnapshot::take(project, tops);
        if (!inputs.growingFile.isEmpty())
            inputs.growingStartSize = inputs.before.entry(inputs.growingFile).size;
        // Created after the snapshot that gives the start size, and before the command that is to
        // read the file. The path is empty when the tree has no growing file.
        GrowingFileWriter writer(inputs.growingFile.isEmpty() ? QByteArray() : project + '/' + inputs.growingFile,
                             settings.growingLimit, settings.growingSeconds);
        QElapsedTimer clock;
        clock.start();
        window.action(MainWindow::SaveProjectAs)->trigger();
        outcome.milliseconds = clock.elapsed();
        // Stopped before the second snapshot and the comparison, which read the file again and
        // need it to hold still.
        writer.stop();

        const QString copiedFolder = QFile::decodeName(copyFolder);
        // Success is judged by the project now open, not by a message or by files on disk.
        inputs.copied = window.project() && window.project()->projectDirectory() == copiedFolder;
        for (const QString &call : prompt.calls.mid(1))
            inputs.told << call;
        inputs.after = TreeSnapshot::take(project, tops);
        // Asked apart from the snapshot, which covers only Source and Include: a copy folder with
        // neither of them is still one left behind.
        inputs.copyFolderExists = exists(copyFolder);
        inputs.copy = TreeSnapshot::take(copyFolder, tops);
        QList<CopyComparison::Difference> differences = CopyComparison::compare(inputs);
        // value(0) gives an empty text when nothing was recorded, which then counts as a wizard
        // not shown.
        if (prompt.calls.value(0) != QLatin1String("saveProjectAs|") + QFile::decodeName(project))
            differences << CopyComparison::Difference{"wizard-not-shown", {}, prompt.calls.join(" / ")};
        // After a failed copy the original project must still be the one open.
        if (!inputs.copied && (!window.project() || window.project()->projectDirectory() != QFile::decodeName(project)))
            differences << CopyComparison::Difference{"project-lost", {}, prompt.calls.join(" / ").left(300)};
        // A copy that reads until the end of the file may chase the writer for as long as it adds
        // bytes. The writer's limit ends such a chase and shows here as a difference.
        if (writer.reachedLimit())
            differences << CopyComparison::Difference{
                "growing-unbounded", inputs.growingFile,
                QStringLiteral("still reading after %1 bytes were added; the command took %2 ms").arg(writer.written()).arg(outcome.milliseconds)};
        for (const CopyComparison::Difference &difference : differences)
            outcome.differences << Outcome::Difference{difference.kind,
                                                       difference.path.isEmpty() ? QStringLiteral("copy") : tree.formOf(difference.path),
                                                       difference.path, difference.detail};
        outcome.verdict = outcome.differences.isEmpty() ? QStringLiteral("right") : QStringLiteral("wrong");
    } catch (const std::exception &error) {
        // Anything thrown in the steps above ends here, and the folder is still removed or kept
        // below.
        outcome.verdict = QStringLiteral("broken");
        outcome.note = QString::fromLocal8Bit(error.what());
    }
    // The window, the prompt and the writer belong to the try block, so they are gone before their
    // folder is removed.
    if (settings.keep)
        outcome.note += QLatin1String(outcome.note.isEmpty() ? "" : "; ") + QLatin1String("kept in ") + QFile::decodeName(workFolder);
    else
        removeTree(workFolder);
    return outcome;
}

// Values go straight into the settings as they are read, so after a false return some of them may
// already be changed. An option given twice keeps its last value.
bool CopyFamilyMember::parseArguments(const QStringList &arguments, Settings *settings, QString *error)
{
    CopyFamilyTree::Options &tree = settings->tree;
    for (int i = 0; i < arguments.size(); ++i) {
        const QString &option = arguments.at(i);
        if (option == QLatin1String("--growing")) {
            tree.growing = true;
            continue;
        }
        if (option == QLatin1String("--keep")) {
            settings->keep = true;
            continue;
        }
        // The options without a value are handled above, so they may stand last.
        if (i + 1 >= arguments.size()) {
            *error = QStringLiteral("%1 wants a value").arg(option);
            return false;
        }
        const QString value = arguments.at(++i);
        bool ok = true;
        if (option == QLatin1String("--seed"))
            tree.seed = value.toULongLong(&ok);
        else if (option == QLatin1String("--name"))
            settings->name = value;
        else if (option == QLatin1String("--sample-project"))
            settings->sampleProject = value;
        else if (option == QLatin1String("--entries"))
            tree.entries = value.toInt(&ok);
        else if (option == QLatin1String("--forms")) {
            // One unknown form refuses the whole list.
            tree.forms = value.split(QLatin1Char(','), Qt::SkipEmptyParts);
            for (const QString &form : tree.forms)
                ok = ok && CopyFamilyTree::allForms().contains(form);
        } else if (option == QLatin1String("--uncopyable-chance"))
            tree.uncopyableChance = value.toDouble(&ok);
        else if (option == QLatin1String("--odd-name-chance"))
            tree.oddNameChance = value.toDouble(&ok);
        else if (option == QLatin1String("--large-bytes"))
            tree.largeBytes = value.toLongLong(&ok);
        else if (option == QLatin1String("--sparse-bytes"))
            tree.sparseBytes = value.toLongLong(&ok);
        else if (option == QLatin1String("--growing-start-bytes"))
            tree.growingStartBytes = value.toLongLong(&ok);
        else if (option == QLatin1String("--growing-limit"))
            settings->growingLimit = value.toLongLong(&ok);
        else if (option == QLatin1String("--growing-seconds"))
            settings->growingSeconds = value.toInt(&ok);
        else if (option == QLatin1String("--place")) {
            // Any other word also sets a place, but ok is then false and the call fails below.
            ok = value == QLatin1String("beside") || value == QLatin1String("deeper");
            settings->place = value == QLatin1String("beside") ? Settings::Beside : Settings::Deeper;
        } else {
            *error = QStringLiteral("unknown option %1").arg(option);
            return false;
        }
        if (!ok) {
            *error = QStringLiteral("%1 cannot take %2").arg(option, value);
            return false;
        }
    }
    return true;
}

QString CopyFamilyMember::argumentsHelp()
{
    // The defaults are plain text here, so a change to one in the settings has to be repeated in
    // this text.
    return QStringLiteral(
        "  --seed S                 the tree drawn (default 1)\n"
        "  --name NAME              the member's name in outcome files (default the seed)\n"
        "  --sample-project DIR     the project the tree is added to (default the built sample)\n"
        "  --entries N              forms drawn (default 24)\n"
        "  --forms A,B,...          only these forms, each once, then drawn among them: %1\n"
        "  --uncopyable-chance P    chance of a form no copy can make (default 0.2)\n"
        "  --odd-name-chance P      chance of a name that is not UTF-8 (default 0.2)\n"
        "  --large-bytes B          size of a large file (default 4 MiB)\n"
        "  --sparse-bytes B         size of a sparse file (default 64 MiB)\n"
        "  --growing                with a file that grows while it is copied\n"
        "  --growing-start-bytes B  its size when the command begins (default 64 MiB)\n"
        "  --growing-limit B        the writer stops after B bytes (default 1 GiB)...\n"
        "  --growing-seconds S      ...or S seconds (default 60)\n"
        "  --place beside|deeper    the copy beside the project or deeper (default by the seed)\n"
        "  --keep                   leave the folders for a look\n")
        .arg(CopyFamilyTree::allForms().join(QLatin1Char(',')));
}

// Errors are passed over: what cannot be removed stays, and the rest is still tried.
void CopyFamilyMember::removeTree(const QByteArray &path)
{
    struct stat status;
    // lstat makes a link to a folder count as a link, so it is unlinked and what it points at is
    // left alone.
    if (::lstat(path.constData(), &status) != 0)
        return;
    // The tree may hold folders without permissions, and listing or emptying one needs all three
    // for the owner.
    if (S_ISDIR(status.st_mode)) {
        ::chmod(path.constData(), 0700);
        if (DIR *folder = ::opendir(path.constData())) {
            // The names are gathered and the folder closed before anything is removed, so entries
            // do not vanish during the listing and a deep tree does not hold a folder open at each
            // level.
            QList<QByteArray> names;
            while (const dirent *item = ::readdir(folder)) {
                const QByteArray name(item->d_name);
                if (name != "." && name != "..")
                    names << name;
            }
            ::closedir(folder);
            for (const QByteArray &name : names)
                removeTree(path + '/' + name);
        }
        ::rmdir(path.constData());
    } else {
        ::unlink(path.constData());
    }
}
