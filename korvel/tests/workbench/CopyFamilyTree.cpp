/*
 * Builds a tree of files, folders, links and special files, each of a named form, inside an
 * existing project folder, and remembers which path came from which form so that formOf can name
 * it later. make fixes the list of forms first, then hands them one at a time to draw, which picks
 * a folder and calls the make functions. These share m_folders (places that can take further
 * entries), m_files (what links may point at), m_forms and m_modes. Permissions are only collected
 * while the tree grows and are set by applyModes at the very end. A system call that fails ends
 * the build with an exception.
 */
#include "CopyFamilyTree.h"

#include <QSet>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <stdexcept>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

namespace {

// The forms drawn at random when the options name none. A new form needs support in draw as well:
// an unknown "file-" name throws there, but "folder", "link" and "name" are matched by prefix, so
// a new one needs its entry in folderModes or names, or its own branch among the links.
const char *const plainForms[] = {
    "file", "file-executable", "file-set-user-id", "file-set-group-id", "file-read-only", "file-empty",
    "file-large", "file-sparse", "folder", "folder-private", "folder-read-only", "folder-sticky",
    "folder-set-user-id", "folder-set-group-id", "folder-empty", "folder-deep", "link-inside", "link-across",
    "link-folder", "link-chain", "link-loop", "link-dangling", "link-absolute-out", "link-absolute-in", "link-up",
    "link-out", "trash", "name-newline", "name-tab", "name-dash", "name-help", "name-blank", "name-dot",
    "name-non-ascii", "name-long"};
// Kept apart from plainForms so that a randomly drawn list holds at most one of them, and only by
// uncopyableChance.
const char *const uncopyableForms[] = {"folder-unreadable", "folder-execute-only", "file-unreadable", "pipe",
                                       "socket"};
const char oddNameForm[] = "name-not-utf8";
const char growingForm[] = "growing";

// Counts the form's own top folder: that one plus d1 to d23 makes 24 levels.
const int deepFolderDepth = 24;

// Reads errno, so call it straight after the call that failed, before anything else can change
// errno.
[[noreturn]] void fail(const char *what, const QByteArray &path)
{
    throw std::runtime_error(std::string(what) + " " + path.toStdString() + ": " + std::strerror(errno));
}

void writeAll(int fd, const char *bytes, size_t length, const QByteArray &path)
{
    // write may take fewer bytes than asked for, so the rest is offered again from where it
    // stopped; a call interrupted by a signal is simply repeated. A length of 0 writes nothing,
    // which is how an empty file comes about.
    while (length > 0) {
        const ssize_t written = ::write(fd, bytes, length);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            fail("cannot write", path);
        bytes += written;
        length -= size_t(written);
    }
}

// The pattern's bytes from offset on, as many as the buffer holds.
void fillPattern(QByteArray &buffer, qint64 offset)
{
    for (int i = 0; i < buffer.size(); ++i)
        buffer[i] = CopyFamilyTree::patternByte(offset + i);
}

// The path from the folder `from` to `to`, both absolute and without "." or "..".
QByteArray relativePath(const QByteArray &from, const QByteArray &to)
{
    // Drops the leading parts both paths share, goes up once for each part left of `from`, then
    // down the rest of `to`. From "/t/p/Source" to "/t/p/Include/a.c" three parts are shared (the
    // empty one before the first slash, "t" and "p"), which gives "../Include/a.c".
    const QList<QByteArray> fromParts = from.split('/');
    const QList<QByteArray> toParts = to.split('/');
    int common = 0;
    while (common < fromParts.size() && common < toParts.size() && fromParts[common] == toParts[common])
        ++common;
    QList<QByteArray> parts;
    for (int i = common; i < fromParts.size(); ++i)
        parts << "..";
    for (int i = common; i < toParts.size(); ++i)
        parts << toParts[i];
    // With nothing left on either side the two are the same folder, and a link needs a text that
    // is not empty.
    return parts.isEmpty() ? QByteArray(".") : parts.join('/');
}

// "Source/a.c" gives "Source", and "Source" gives an empty path, which is what ends the climb in
// formOf.
QByteArray folderOf(const QByteArray &path)
{
    const int slash = path.lastIndexOf('/');
    return slash < 0 ? QByteArray() : path.left(slash);
}

} // namespace

QStringList CopyFamilyTree::allForms()
{
    QStringList forms;
    for (const char *form : plainForms)
        forms << QLatin1String(form);
    for (const char *form : uncopyableForms)
        forms << QLatin1String(form);
    forms << QLatin1String(oddNameForm) << QLatin1String(growingForm);
    return forms;
}

bool CopyFamilyTree::isUncopyable(const QString &form)
{
    return std::any_of(std::begin(uncopyableForms), std::end(uncopyableForms),
                       [&form](const char *uncopyable) { return form == QLatin1String(uncopyable); });
}

// Only the form whose names are not valid UTF-8 counts; the other "name-" forms are ordinary
// draws.
bool CopyFamilyTree::isOddName(const QString &form)
{
    return form == QLatin1String(oddNameForm);
}

// The byte depends on the offset alone, so any piece of a file can be written or checked without
// the bytes before it. Each run of eight offsets shares one 64-bit product and takes its bytes
// from the lowest up. Offset 0 uses 1 times the factor and gives 0x15; offset 9 uses 2 times the
// factor, wrapped to 64 bits, and gives its second byte, 0xF8.
char CopyFamilyTree::patternByte(qint64 offset)
{
    // Without the + 1 the first eight bytes of the pattern would all be zero and could not be told
    // from a hole.
    const quint64 mixed = quint64(offset / 8 + 1) * 0x9E3779B97F4A7C15ull;
    return char((mixed >> (8 * (offset % 8))) & 0xff);
}

// Source and Include must already exist in the project, since nothing here makes them. Both paths
// have to be absolute, because relativePath compares them part by part from the root.
CopyFamilyTree::CopyFamilyTree(const Options &options, const QByteArray &project, const QByteArray &outside)
    : m_options(options)
    , m_project(project)
    , m_outside(outside)
    , m_random(options.seed)
{
    m_folders << Folder{"Source", 1} << Folder{"Include", 1};
}

CopyFamilyTree CopyFamilyTree::make(const Options &options, const QByteArray &project, const QByteArray &outside)
{
    CopyFamilyTree tree(options, project, outside);
    if (::mkdir(outside.constData(), 0755) != 0 && errno != EEXIST)
        fail("cannot make", outside);
    // A file in each top, for the links to point at from the start.
    tree.draw(QStringLiteral("file"));
    // Whatever is drawn later, m_files is not empty from here on; the link forms rely on that when
    // they pick a target.
    tree.draw(QStringLiteral("file"));
    QStringList drawn;
    if (!options.forms.isEmpty()) {
        // Each once, the rest drawn among them.
        drawn = options.forms;
        // Forms that were asked for are not dropped: five forms with entries at 3 still give five,
        // while entries at 8 adds three more picks from the same five.
        while (drawn.size() < options.entries)
            drawn << options.forms.at(int(tree.below(quint64(options.forms.size()))));
        std::shuffle(drawn.begin(), drawn.end(), tree.m_random);
    } else {
        // The chance is resolved to thousandths: 0.25 holds for the draws 0 to 249 out of 1000, 0
        // for none and 1 for all of them.
        if (double(tree.below(1000)) < options.uncopyableChance * 1000)
            drawn << QLatin1String(uncopyableForms[tree.below(std::size(uncopyableForms))]);
        if (double(tree.below(1000)) < options.oddNameChance * 1000)
            drawn << QLatin1String(oddNameForm);
        while (drawn.size() < options.entries)
            drawn << QLatin1String(plainForms[tree.below(std::size(plainForms))]);
        std::shuffle(drawn.begin(), drawn.end(), tree.m_random);
    }
    // Added after the shuffle so that the growing file is the last entry made.
    if (options.growing)
        drawn << QLatin1String(growingForm);
    for (const QString &form : drawn)
        tree.draw(form);
    // Must follow the last draw: a folder already set to 0555 or 0 would refuse an ordinary user
    // further entries.
    tree.applyModes();
    return tree;
}

QString CopyFamilyTree::formOf(const QByteArray &path) const
{
    // The path itself is looked up first, then each folder above it, so the nearest form wins.
    // "Source/x/in.c" made without a form takes that of "Source/x", while a pipe placed in the
    // same folder stays a pipe. A path with no drawn folder above it belongs to the project as it
    // was.
    for (QByteArray at = path; !at.isEmpty(); at = folderOf(at)) {
        const auto found = m_forms.constFind(at);
        if (found != m_forms.constEnd())
            return found.value();
    }
    return QStringLiteral("sample");
}

QStringList CopyFamilyTree::drawnForms() const
{
    // The set removes repeats but has no dependable order, hence the sort.
    QStringList forms = QSet<QString>(m_forms.begin(), m_forms.end()).values();
    forms.sort();
    return forms;
}

void CopyFamilyTree::draw(const QString &form)
{
    const QByteArray kind = form.toLatin1();
    const Folder &into = someFolder();
    // A copy, not a reference: makeFolder may append to m_folders, which can move its elements and
    // leave `into` pointing at nothing.
    const QByteArray folder = into.path;
    static const mode_t plainModes[] = {0644, 0600, 0640, 0664};
    if (kind == "file") {
        makeFile(freshName(folder, plainName(".c")), someContents(), plainModes[below(4)], form);
    } else if (kind == "file-executable") {
        makeFile(freshName(folder, plainName(".sh")), "#!/bin/sh\nexit 0\n", 0755, form);
    } else if (kind == "file-set-user-id") {
        makeFile(freshName(folder, plainName("")), someContents(), 04755, form);
    } else if (kind == "file-set-group-id") {
        makeFile(freshName(folder, plainName("")), someContents(), 02755, form);
    } else if (kind == "file-read-only") {
        makeFile(freshName(folder, plainName(".h")), someContents(), 0444, form);
    } else if (kind == "file-empty") {
        makeFile(freshName(folder, plainName(".c")), QByteArray(), 0644, form);
    } else if (kind == "file-unreadable") {
        makeFile(freshName(folder, "closed.c"), someContents(), 0, form);
    } else if (kind == "file-large") {
        makeLargeFile(freshName(folder, plainName(".bin")), m_options.largeBytes, false, form);
    } else if (kind == "file-sparse") {
        makeLargeFile(freshName(folder, plainName(".img")), m_options.sparseBytes, true, form);
    } else if (kind.startsWith("folder")) {
        // These modes are only recorded here. Until applyModes runs each folder is 0700, so even
        // the closed ones can be given their contents.
        static const QMap<QByteArray, mode_t> folderModes = {
            {"folder", 0755}, {"folder-private", 0700}, {"folder-read-only", 0555}, {"folder-sticky", 01777},
            {"folder-set-user-id", 04755}, {"folder-set-group-id", 02755}, {"folder-empty", 0755},
            {"folder-deep", 0755}, {"folder-unreadable", 0}, {"folder-execute-only", 0311}};
        // Folders closed to reading are kept out of m_folders, so no later entry is placed inside
        // them.
        const bool enterable = kind != "folder-unreadable" && kind != "folder-execute-only";
        QByteArray path = freshName(folder, kind == "folder-unreadable" ? QByteArray("Closed")
                                                : kind == "folder-execute-only" ? QByteArray("XOnly")
                                                                                : plainName(""));
        // For "folder-deep" the top level is not offered for further entries; the loop below
        // offers only the last level, so whatever lands in this form lands at the bottom.
        makeFolder(path, folderModes.value(kind), form, enterable && kind != "folder-deep");
        if (kind == "folder-deep") {
            for (int level = 1; level < deepFolderDepth; ++level) {
                path += "/d" + QByteArray::number(level);
                makeFolder(path, 0755, QString(), level + 1 == deepFolderDepth);
            }
        }
        // For "folder-deep" the path has grown with the loop, so this file lies at the deepest
        // level. It is given no form of its own, and formOf finds that of the folder.
        if (kind != "folder-empty")
            makeFile(path + "/in.c", someContents(), 0644, QString());
    } else if (kind.startsWith("link")) {
        const QByteArray path = freshName(folder, plainName(""));
        const QByteArray here = absolute(folder);
        QByteArray text;
        if (kind == "link-inside" || kind == "link-across") {
            // To a file in the same top folder, or in the other one.
            const QByteArray top = folder.left(folder.indexOf('/') < 0 ? folder.size() : folder.indexOf('/'));
            // Both forms share one test: "link-inside" keeps the files under the link's own top
            // folder, "link-across" those that are not under it.
            QList<QByteArray> targets;
            for (const QByteArray &file : m_files) {
                if (file.startsWith(top + '/') == (kind == "link-inside"))
                    targets << file;
            }
            // There may be no file on the wanted side yet; any known file then serves instead of
            // picking from an empty list.
            if (targets.isEmpty())
                targets = m_files;
            text = relativePath(here, absolute(targets.at(int(below(quint64(targets.size()))))));
        } else if (kind == "link-folder") {
            const Folder &target = m_folders.at(int(below(quint64(m_folders.size()))));
            text = relativePath(here, absolute(target.path));
        } else if (kind == "link-chain") {
            // The link points at a second link beside it, and that one at a file. The text is the
            // bare name: with the folder "Source", "Source/util8" is cut to "util8".
            const QByteArray next = freshName(folder, plainName(""));
            makeLink(next, relativePath(here, absolute(m_files.at(int(below(quint64(m_files.size())))))), form);
            text = next.mid(folder.size() + 1);
        } else if (kind == "link-loop") {
            // Two links in one folder name each other, so following either never reaches a file.
            // freshName cannot see the first, which is not on disk yet; the counter in plainName
            // is what keeps the two names apart.
            const QByteArray other = freshName(folder, plainName(""));
            makeLink(other, path.mid(folder.size() + 1), form);
            text = other.mid(folder.size() + 1);
        } else if (kind == "link-dangling") {
            // Either the last part of the target is missing, or the folder that should hold it is
            // missing too.
            text = below(2) ? "gone-" + QByteArray::number(++m_counter) + ".c"
                            : relativePath(here, absolute("Source/missing")) + "/gone.h";
        } else if (kind == "link-absolute-out" || kind == "link-out") {
            const QByteArray target = m_outside + "/out-" + QByteArray::number(++m_counter) + ".c";
            // Truncates instead of insisting on a new file, because make accepts an outside folder
            // that is already there and may hold an earlier file of this name.
            const int fd = ::open(target.constData(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
            if (fd < 0)
                fail("cannot make", target);
            writeAll(fd, "int out;\n", 9, target);
            ::close(fd);
            // Both forms get the same kind of target and differ only in the text: a relative one
            // depends on where the link lies, an absolute one does not.
            text = kind == "link-out" ? relativePath(here, target) : target;
        } else if (kind == "link-absolute-in") {
            text = absolute(m_files.at(int(below(quint64(m_files.size())))));
        } else { // link-up: the project folder, or a folder of it that is not copied
            static const QByteArray targets[] = {"", "Configuration", "Output"};
            const QByteArray target = targets[below(3)];
            // For a link in "Source" the texts are "..", "../Configuration" and "../Output"; each
            // further level down adds another "..".
            text = relativePath(here, target.isEmpty() ? m_project : absolute(target));
        }
        makeLink(path, text, form);
    } else if (kind == "trash") {
        struct stat status;
        // One trash folder serves the whole tree, whichever folder was drawn: the first draw makes
        // it and later ones add files to it.
        if (::lstat(absolute("Source/.trash").constData(), &status) != 0)
            makeFolder("Source/.trash", 0755, form, false);
        makeFile(freshName("Source/.trash", plainName(".c")), someContents(), 0644, QString());
    } else if (kind.startsWith("name")) {
        static const QMap<QByteArray, QList<QByteArray>> names = {
            {"name-not-utf8", {"bad\xff.c", "\xc3\x28.h", "lat\xe9.c", "\xed\xa0\x80surrogate.c"}},
            {"name-newline", {"new\nline.c", "\n"}},
            {"name-tab", {"tab\t.c", "\t"}},
            {"name-dash", {"-dash.c", "-"}},
            {"name-help", {"--help.c", "--version"}},
            {"name-blank", {" lead.c", "trail.c ", "mid dle.c", "  "}},
            {"name-dot", {".hidden", ".dot.c", "..."}},
            {"name-non-ascii", {"\xc3\xa9t\xc3\xa9.c", "\xe6\x97\xa5\xe6\x9c\xac.h", "\xce\xa9"}},
            {"name-long", {QByteArray(200, 'l') + ".c"}}};
        const QList<QByteArray> &choices = names.value(kind);
        const QByteArray path = freshName(folder, choices.at(int(below(quint64(choices.size())))));
        // About one in three becomes a folder with the odd name. As it can take further entries,
        // the name may also turn up in the middle of longer paths.
        if (below(3) == 0) {
            makeFolder(path, 0755, form, true);
            makeFile(path + "/in.c", someContents(), 0644, QString());
        } else {
            makeFile(path, someContents(), 0644, form);
        }
    } else if (kind == "pipe" || kind == "socket") {
        makeSpecial(freshName(folder, kind == "pipe" ? "fifo" : "sock"), kind == "socket", form);
    } else if (kind == growingForm) {
        // Placed directly in Source, not in a drawn folder, and its path is kept in m_growingFile.
        // It starts with growingStartBytes of the pattern.
        m_growingFile = freshName("Source", "grow.log");
        makeLargeFile(m_growingFile, m_options.growingStartBytes, false, form);
    } else {
        throw std::runtime_error("no form " + kind.toStdString());
    }
}

void CopyFamilyTree::makeFile(const QByteArray &path, const QByteArray &bytes, mode_t mode, const QString &form)
{
    const QByteArray where = absolute(path);
    // O_EXCL makes a name that is already taken an error instead of overwriting a file of the
    // project. The file stays 0600 until applyModes, whose chmod, unlike the mode given to open,
    // is not cut down by the umask.
    const int fd = ::open(where.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0600);
    if (fd < 0)
        fail("cannot make", where);
    writeAll(fd, bytes.constData(), size_t(bytes.size()), where);
    ::close(fd);
    // Put off for the set-user-ID and set-group-ID files too, as writing to a file can clear those
    // bits.
    m_modes << qMakePair(path, mode);
    if (!form.isEmpty())
        m_forms.insert(path, form);
    // Only files their owner can read, and none from the trash, become link targets.
    if ((mode & 0400) && !path.startsWith("Source/.trash/"))
        m_files << path;
}

void CopyFamilyTree::makeFolder(const QByteArray &path, mode_t mode, const QString &form, bool enterable)
{
    const QByteArray where = absolute(path);
    if (::mkdir(where.constData(), 0700) != 0)
        fail("cannot make", where);
    m_modes << qMakePair(path, mode);
    if (!form.isEmpty())
        m_forms.insert(path, form);
    if (enterable)
        m_folders << Folder{path, depthOf(path)};
}

// Records no mode, because chmod follows links: it would change the target, or fail on a dangling
// or looping link. Links are not added to m_files either, so the links drawn later point at real
// files and a chain keeps its intended length.
void CopyFamilyTree::makeLink(const QByteArray &path, const QByteArray &text, const QString &form)
{
    const QByteArray where = absolute(path);
    if (::symlink(text.constData(), where.constData()) != 0)
        fail("cannot make", where);
    m_forms.insert(path, form);
}

// Each byte that is written comes from patternByte at its own offset, so contents can be checked
// without a second copy. The file is not added to m_files, so no link is aimed at it by name.
void CopyFamilyTree::makeLargeFile(const QByteArray &path, qint64 bytes, bool sparse, const QString &form)
{
    const QByteArray where = absolute(path);
    const int fd = ::open(where.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
    if (fd < 0)
        fail("cannot make", where);
    QByteArray chunk(sparse ? 4096 : 1 << 20, Qt::Uninitialized);
    if (sparse) {
        // Data at the start, in the middle and at the end; holes between.
        if (::ftruncate(fd, off_t(bytes)) != 0)
            fail("cannot size", where);
        // The last block ends exactly at the file's size: for 1048576 bytes the blocks start at 0,
        // 524288 and 1044480. The size must be at least 4096, or the last offset is negative and
        // the seek fails.
        for (qint64 at : {qint64(0), bytes / 2, bytes - chunk.size()}) {
            fillPattern(chunk, at);
            if (::lseek(fd, off_t(at), SEEK_SET) < 0)
                fail("cannot seek", where);
            writeAll(fd, chunk.constData(), size_t(chunk.size()), where);
        }
    } else {
        for (qint64 at = 0; at < bytes; at += chunk.size()) {
            // The last chunk is cut to what is left: 2500000 bytes are written as 1048576, 1048576
            // and 402848. The loop steps by the chunk's size after this cut, so it stops exactly
            // at the end.
            chunk.resize(int(qMin<qint64>(1 << 20, bytes - at)));
            fillPattern(chunk, at);
            writeAll(fd, chunk.constData(), size_t(chunk.size()), where);
        }
    }
    ::close(fd);
    m_modes << qMakePair(path, mode_t(0644));
    m_forms.insert(path, form);
}

void CopyFamilyTree::makeSpecial(const QByteArray &path, bool socket, const QString &form)
{
    const QByteArray where = absolute(path);
    if (!socket) {
        if (::mkfifo(where.constData(), 0644) != 0)
            fail("cannot make", where);
    } else {
        // A socket's address is short: bound beside the outside files, then moved.
        const QByteArray bound = m_outside + "/s" + QByteArray::number(++m_counter);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        // The >= leaves room for the zero byte that ends the path; the structure was zeroed, so
        // copying the name alone is enough.
        if (size_t(bound.size()) >= sizeof address.sun_path)
            fail("too long a socket path", bound);
        std::memcpy(address.sun_path, bound.constData(), size_t(bound.size()));
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr *>(&address), sizeof address) != 0)
            fail("cannot bind", bound);
        ::close(fd);
        // The socket's file outlives the closed descriptor and can be moved like any other. rename
        // works only within one file system, so the outside folder and the project must share one.
        if (::rename(bound.constData(), where.constData()) != 0)
            fail("cannot move", where);
    }
    m_forms.insert(path, form);
}

// Modes last, deepest first, so that a folder that cannot be entered or written
// gets its mode once all it holds is made.
void CopyFamilyTree::applyModes()
{
    // chmod has to pass through every folder above its path. With "Source/Closed" set to 0 first,
    // "Source/Closed/in.c" could no longer be reached by an ordinary user.
    std::stable_sort(m_modes.begin(), m_modes.end(), [](const auto &a, const auto &b) {
        return depthOf(a.first) > depthOf(b.first);
    });
    for (const auto &[path, mode] : m_modes) {
        if (::chmod(absolute(path).constData(), mode) != 0)
            fail("cannot change the mode of", absolute(path));
    }
}

// Drawn folders join the list, so later entries can nest ever deeper. The reference holds only
// until the next folder is added.
const CopyFamilyTree::Folder &CopyFamilyTree::someFolder()
{
    return m_folders.at(int(below(quint64(m_folders.size()))));
}

// The wanted name in the folder, numbered before its suffix when it is taken.
QByteArray CopyFamilyTree::freshName(const QByteArray &folder, const QByteArray &wanted)
{
    // Tested with lstat, so that a dangling link also counts as a taken name.
    QByteArray name = wanted;
    struct stat status;
    for (int number = 2; ::lstat(absolute(folder + '/' + name).constData(), &status) == 0; ++number) {
        // A dot in first place starts a hidden name, not a suffix: a second "-dash.c" becomes
        // "-dash-2.c", but a second ".hidden" becomes ".hidden-2".
        const int dot = wanted.lastIndexOf('.');
        name = dot > 0 ? wanted.left(dot) + '-' + QByteArray::number(number) + wanted.mid(dot)
                       : wanted + '-' + QByteArray::number(number);
    }
    return folder + '/' + name;
}

// The counter goes up with each name, so two drawn names do not meet even with the same stem;
// freshName still has to deal with names the project brought along.
QByteArray CopyFamilyTree::plainName(const char *suffix)
{
    static const char *const stems[] = {"main", "board", "sampler", "util", "node", "task", "inc_link", "up", "N1"};
    return QByteArray(stems[below(std::size(stems))]) + QByteArray::number(++m_counter) + suffix;
}

QByteArray CopyFamilyTree::someContents()
{
    // From 0 to 2047 bytes, so an ordinary file may turn out empty. Three in four hold printable
    // ASCII, from the blank to "~" and without line ends; the others hold arbitrary bytes, zeros
    // included.
    QByteArray bytes(int(below(2048)), Qt::Uninitialized);
    const bool text = below(4) != 0;
    for (char &byte : bytes)
        byte = text ? char(' ' + below(95)) : char(below(256));
    return bytes;
}
