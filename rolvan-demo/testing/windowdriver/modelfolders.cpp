/*
 * Builds model folders on disk for the demo to load and works out, along with each, whether
 * loading it must succeed, must fail with a known text, or may do either. The new folders are made
 * by copying the shipped files and then removing, replacing or mutating one of them. Every random
 * choice goes through the draw function given to the constructor, so the same draws give the same
 * folders. changeOnDisk() takes a folder made earlier and returns a new expectation for it.
 */
#include "windowdriver/modelfolders.h"

#include <QDir>
#include <QFile>

#include <sys/stat.h>

namespace {

const QString modelFile = QStringLiteral("rolvan.obj");
const QString materialFile = QStringLiteral("rolvan.mtl");
// Failure texts are compared in full with what the program reports, so this must match the
// loader's wording, line break included.
const QString cannotOpen = QStringLiteral("Unable to find or open the file:\n");

// Lines that a model or material file is not expected to hold, or holds only in
// another place.
const char *const oddLines[] = {
    "g", "g default", "g group_", "g mesh_", "g _", "g wheel", "g mesh_x group_y", "g group_static mesh_body extra",
    "g mesh_tire group_static", "g group_wheel",
    "v", "v 1 2", "v 1 2 3 4", "v 1 2 3 ", "v nan inf -inf", "v 1e39 -1e39 1e-50",
    "vn", "vn 1 2", "vn 0 0 1", "vt 0 0",
    "f", "f 1/1/1", "f 1/1/1 2/2/2", "f 1/1/1 2/2/2 3/3/3 4/4/4", "f 99999/1/99999 1/1/1 2/2/2",
    "f 0/0/0 0/0/0 0/0/0", "f -1/-1/-1 -2/-2/-2 -3/-3/-3", "f 1//1 2//2 3//3", "f 1 2 3",
    "f a/b/c d/e/f g/h/i", "f 4294967296/1/4294967297 1/1/1 1/1/1", "f 1/1/65537 1/1/65536 1/1/1",
    "usemtl", "usemtl nothing", "usemtl tire", "mtllib", "mtllib rolvan.mtl", "mtllib ../../x.mtl",
    "newmtl", "newmtl tire", "newmtl extra", "illum", "illum 99999999999", "illum -1",
    "Kd", "Kd 1 2", "Kd nan inf -inf", "Ka 1 1 1 1", "Tf", "Tf 0 0 0",
    "", "   ", "\t", "\r", "# comment", "\xef\xbb\xbfv 1 2 3", "\xff\xfe\xfd", "v\t1\t2\t3",
};

} // namespace

QString ModelFolders::Folder::describe() const
{
    // Indexed by the number of the kind, so the order must follow the enum.
    static const char *const names[] = {"shipped",        "working folder", "missing",
                                        "not a folder",   "no material file", "material outside",
                                        "broken model",   "broken materials", "not a file"};
    return QStringLiteral("%1 %2").arg(QLatin1String(names[int(kind)]),
                                       path.isNull() ? QStringLiteral("(no argument)") : path);
}

ModelFolders::ModelFolders(const QString &shippedFolder, const QString &scratchFolder, Draw draw)
    : m_shippedFolder(shippedFolder)
    , m_scratchFolder(scratchFolder)
    , m_draw(std::move(draw))
{
}

// A folder starts out as one that loads and has no failure text; the cases below change only what
// differs from that.
ModelFolders::Folder ModelFolders::make(Kind kind)
{
    Folder folder;
    folder.kind = kind;
    switch (kind) {
    case Kind::Shipped:
        folder.path = m_shippedFolder;
        break;
    // The path stays null, which stands for starting without a folder argument.
    case Kind::WorkingFolder:
        break;
    case Kind::Missing:
        folder.path = m_scratchFolder + QStringLiteral("/missing-%1").arg(++m_made);
        // Half of these paths end in a slash. The expected text goes through cleanPath, so both
        // "missing-3" and "missing-3/" expect "missing-3/rolvan.obj".
        if (m_draw(2))
            folder.path += '/';
        folder.outcome = Outcome::Fails;
        folder.failure = cannotOpen + QDir::cleanPath(folder.path) + '/' + modelFile;
        break;
    case Kind::NotAFolder:
        folder.path = m_scratchFolder + QStringLiteral("/plain-%1").arg(++m_made);
        // The file holds a good model, so only its place is wrong: a path below a plain file
        // cannot be opened.
        write(folder.path, shipped("rolvan.obj"));
        folder.outcome = Outcome::Fails;
        folder.failure = cannotOpen + folder.path + '/' + modelFile;
        break;
    case Kind::NoMaterialFile:
        folder.path = newFolder();
        write(folder.path + '/' + modelFile, shipped("rolvan.obj"));
        // The model file is intact and names its materials, so the failure is expected for the
        // material file and not for the model.
        folder.outcome = Outcome::Fails;
        folder.failure = cannotOpen + folder.path + '/' + materialFile;
        break;
    case Kind::MaterialOutside: {
        folder.path = newFolder();
        copyShippedInto(folder.path);
        // Were the named file read, its line would fail the loading.
        write(m_scratchFolder + QStringLiteral("/outside.mtl"), "newmtl tire\nKd 1\n");
        // From scratch/model-5 the first name leads to the file just written; draw 3 names that
        // same file by its absolute path. The folder keeps its own good material file and the
        // outcome stays Loads, whichever name is drawn.
        static const char *const names[] = {"../outside.mtl", "../../outside.mtl", "/etc/passwd"};
        const int way = m_draw(4);
        const QByteArray name = way == 3 ? (m_scratchFolder + "/outside.mtl").toUtf8() : QByteArray(names[way]);
        write(folder.path + '/' + modelFile,
              shipped("rolvan.obj").replace("mtllib rolvan.mtl", "mtllib " + name));
        break;
    }
    case Kind::BrokenModel:
    case Kind::BrokenMaterials: {
        folder.path = newFolder();
        const bool model = kind == Kind::BrokenModel;
        write(folder.path + '/' + modelFile, model ? mutated(shipped("rolvan.obj")) : shipped("rolvan.obj"));
        write(folder.path + '/' + materialFile, model ? shipped("rolvan.mtl") : mutated(shipped("rolvan.mtl")));
        // A mutation may hit something the loader ignores, so both loading and failing are
        // accepted.
        folder.outcome = Outcome::Either;
        break;
    }
    case Kind::NotAFile: {
        folder.path = newFolder();
        copyShippedInto(folder.path);
        const QString victim = folder.path + '/' + (m_draw(2) ? modelFile : materialFile);
        // The name must be free first: mkfifo, link and mkdir do not replace an existing entry.
        QFile::remove(victim);
        switch (m_draw(4)) {
        case 0:
            // A plain open for reading on a pipe with no writer blocks.
            mkfifo(QFile::encodeName(victim).constData(), 0600);
            break;
        case 1:
            // A device that can be opened and read without end.
            QFile::link(QStringLiteral("/dev/zero"), victim);
            break;
        case 2:
            QDir().mkdir(victim);
            break;
        default:
            // A link to nothing: the entry exists but opening it fails.
            QFile::link(m_scratchFolder + QStringLiteral("/nothing-there"), victim);
            break;
        }
        folder.outcome = Outcome::Fails;
        folder.failure = cannotOpen + victim;
        break;
    }
    }
    return folder;
}

// The argument is left as it is; the expectation for the files as they now stand is in the
// returned copy, which the caller must use from here on.
ModelFolders::Folder ModelFolders::changeOnDisk(const Folder &folder)
{
    Folder changed = folder;
    const bool model = m_draw(2);
    const QString name = model ? modelFile : materialFile;
    // Without a path the bare name is used, which resolves against the current working folder.
    const QString victim = folder.path.isNull() ? name : folder.path + '/' + name;
    switch (m_draw(3)) {
    case 0: {
        QFile file(victim);
        // The old content is read whole before write() cuts the same file to nothing. A file that
        // an earlier change removed counts as empty.
        write(victim, mutated(file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray()));
        changed.outcome = Outcome::Either;
        break;
    }
    case 1:
        write(victim, QByteArray());
        changed.outcome = Outcome::Either;
        break;
    default:
        QFile::remove(victim);
        // Without its material file an intact model fails; a changed one may fail before
        // it names its materials, or name none.
        if (model || folder.outcome == Outcome::Loads) {
            changed.outcome = Outcome::Fails;
            changed.failure = cannotOpen + victim;
            // Returns here because the end of the method clears the failure text just set.
            return changed;
        }
        changed.outcome = Outcome::Either;
        break;
    }
    // A text from an earlier expectation no longer holds once either outcome is accepted.
    changed.failure.clear();
    return changed;
}

void ModelFolders::copyShippedInto(const QString &folder) const
{
    write(folder + '/' + modelFile, shipped("rolvan.obj"));
    write(folder + '/' + materialFile, shipped("rolvan.mtl"));
}

QString ModelFolders::newFolder()
{
    // The counter is shared with the missing and plain names and only grows, so no name comes up
    // twice in one scratch folder.
    const QString path = m_scratchFolder + QStringLiteral("/model-%1").arg(++m_made);
    QDir().mkpath(path);
    return path;
}

QByteArray ModelFolders::shipped(const char *file) const
{
    QFile source(m_shippedFolder + '/' + QLatin1String(file));
    // Without the shipped files no expectation can be met, so the whole process ends here.
    if (!source.open(QIODevice::ReadOnly))
        qFatal("cannot read the shipped model file %s", qPrintable(source.fileName()));
    return source.readAll();
}

// One to four changes drawn from: cutting the file short, dropping, doubling or
// replacing a run of lines, putting in an odd line, a very long line or stray bytes.
QByteArray ModelFolders::mutated(QByteArray content)
{
    const int changes = 1 + m_draw(4);
    for (int change = 0; change < changes; ++change) {
        QList<QByteArray> lines = content.split('\n');
        // Splitting gives at least one line even for empty content, so the bound is at least 1.
        const int at = m_draw(lines.size());
        const int run = 1 + m_draw(qMin(20, lines.size() - at));
        switch (m_draw(7)) {
        case 0:
            content.truncate(m_draw(content.size() + 1));
            // Skips the join below, which would bring the uncut lines back.
            continue;
        case 1:
            lines.erase(lines.begin() + at, lines.begin() + at + run);
            break;
        case 2:
            // Inserts the copies from last to first at one fixed place: for A, B the steps give A
            // B B, then A B A B. The originals lie before that place, so their positions do not
            // move.
            for (int i = 0; i < run; ++i)
                lines.insert(at + run, lines[at + run - 1 - i]);
            break;
        case 3:
            lines[at] = oddLine();
            break;
        case 4:
            lines.insert(at, oddLine());
            break;
        case 5:
            // One character repeated 99 to 398 times.
            lines.insert(at, QByteArray(99 + m_draw(300), "vf 1/ "[m_draw(6)]));
            break;
        default:
            // Overwrites bytes in place, line breaks included, so the length stays the same. Empty
            // content has no position to draw.
            for (int i = 0; i < run && !content.isEmpty(); ++i)
                content[m_draw(content.size())] = char(m_draw(256));
            continue;
        }
        content = lines.join('\n');
    }
    return content;
}

QByteArray ModelFolders::oddLine()
{
    return oddLines[m_draw(int(sizeof oddLines / sizeof *oddLines))];
}

void ModelFolders::write(const QString &path, const QByteArray &content)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(content) != content.size())
        qFatal("cannot write %s", qPrintable(path));
}
