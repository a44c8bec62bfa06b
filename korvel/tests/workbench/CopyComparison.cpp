/*
 * Judges one Save Project As run by its snapshots and yields a list of differences, which is empty
 * when the run was right. compare() takes one of two paths by whether the copy was made: a made
 * copy is walked entry by entry against the original, while a failed one is judged by what it left
 * behind and by what its message says. Both paths end with the check that the original stayed as
 * it was. The path helpers work on raw bytes, because file names need not be UTF-8, and the UTF-8
 * decoder at the top serves both the name checks and the search for a name in a message.
 */
#include "CopyComparison.h"

#include <QRegularExpression>

#include <cstring>

namespace {

// A sparse file's blocks hold less than half of its size; its copy may take a
// little more than it does, not all of its size.
bool isSparse(const TreeSnapshot::Entry &entry)
{
    // A file of 1 MiB or less is never taken as sparse, however few blocks it has. A 64 MiB file
    // with 4 MiB on disk is, since 8 is less than 64.
    return entry.size > (1 << 20) && entry.allocated * 2 < entry.size;
}

// A link is described by its target and without a mode, as compareEntry does not compare the modes
// of links. Modes are printed in octal with four digits, such as 0644.
QString describe(const TreeSnapshot::Entry &entry)
{
    QString text = QLatin1String(TreeSnapshot::typeName(entry.type));
    if (entry.type == TreeSnapshot::Link)
        text += QLatin1String(" to ") + QString::fromUtf8(CopyComparison::shown(entry.linkText));
    else if (entry.type != TreeSnapshot::Missing)
        text += QStringLiteral(" %1").arg(entry.mode, 4, 8, QLatin1Char('0'));
    if (entry.type == TreeSnapshot::File)
        text += QStringLiteral(", %1 bytes").arg(entry.size);
    return text;
}

// The length of the valid UTF-8 sequence at the start of bytes, 0 for none.
int utf8SequenceLength(const unsigned char *bytes, int left)
{
    // The first byte is read without a look at left, so callers must pass at least one byte.
    const unsigned char lead = bytes[0];
    if (lead < 0x80)
        return 1;
    int length = 0;
    unsigned int codePoint = 0;
    if ((lead & 0xe0) == 0xc0) {
        length = 2;
        codePoint = lead & 0x1f;
    } else if ((lead & 0xf0) == 0xe0) {
        length = 3;
        codePoint = lead & 0x0f;
    } else if ((lead & 0xf8) == 0xf0) {
        length = 4;
        codePoint = lead & 0x07;
    } else {
        // A continuation byte (0x80 to 0xbf) or a lead of 0xf8 and above cannot start a sequence.
        return 0;
    }
    // Checked before the loop, which would otherwise read past the end of a name cut off within a
    // character.
    if (left < length)
        return 0;
    for (int i = 1; i < length; ++i) {
        if ((bytes[i] & 0xc0) != 0x80)
            return 0;
        // Each continuation byte adds six bits: for c3 a9 the lead leaves 3, and 3 << 6 | 0x29
        // gives 0xe9.
        codePoint = (codePoint << 6) | (bytes[i] & 0x3f);
    }
    // Indexed by length, so the first two places are only fillers. It refuses characters written
    // longer than needed: c0 80 decodes to 0, which is below 0x80. Surrogates and values beyond
    // 0x10ffff are refused with them.
    static const unsigned int smallest[] = {0, 0, 0x80, 0x800, 0x10000};
    if (codePoint < smallest[length] || codePoint > 0x10ffff || (codePoint >= 0xd800 && codePoint <= 0xdfff))
        return 0;
    return length;
}

// A pattern for one byte that is not UTF-8, or a control character, as a message may show it.
QString shownByte(unsigned char byte)
{
    const QString hex = QString::number(byte, 16);
    // For the byte 0xe9 these match the replacement character, a question mark, \xe9 or \xE9,
    // \351, and %e9 or %E9.
    QStringList ways{QStringLiteral("\\x{fffd}"), QStringLiteral("\\?"),
                     QStringLiteral("\\\\x(?i:%1)").arg(hex.rightJustified(2, QLatin1Char('0'))),
                     QStringLiteral("\\\\%1").arg(QString::number(byte, 8).rightJustified(3, QLatin1Char('0'))),
                     QStringLiteral("%(?i:%1)").arg(hex.rightJustified(2, QLatin1Char('0')))};
    // A control character may also stand in the message as itself.
    if (byte < 0x20 || byte == 0x7f)
        ways << QRegularExpression::escape(QString(QChar(byte)));
    if (byte == '\n')
        ways << QStringLiteral("\\\\n");
    if (byte == '\t')
        ways << QStringLiteral("\\\\t");
    // The group keeps the alternatives to this one byte when names() joins the pieces into one
    // pattern.
    return QLatin1String("(?:") + ways.join(QLatin1Char('|')) + QLatin1Char(')');
}

} // namespace

QList<CopyComparison::Difference> CopyComparison::compare(const Inputs &inputs)
{
    // The comparison holds only a reference to the inputs, which is enough because it ends within
    // this call.
    CopyComparison comparison(inputs);
    if (inputs.copied)
        comparison.compareMadeCopy();
    else
        comparison.compareFailedCopy();
    comparison.compareOriginal();
    return comparison.m_differences;
}

void CopyComparison::compareMadeCopy()
{
    // A copy that was made is expected to be silent, so any box shown on the way counts as a
    // difference.
    if (!m_in.told.isEmpty())
        add(QStringLiteral("told-when-copied"), QByteArray(), m_in.told.join(QLatin1String(" / ")).left(300));
    const auto &original = m_in.before.entries();
    const auto &copy = m_in.copy.entries();
    for (auto it = original.constBegin(); it != original.constEnd(); ++it) {
        const QByteArray &path = it.key();
        if (isTrash(path))
            continue;
        const QString cannot = uncopyable(it.value());
        // The copy was reported as complete although this entry could not be copied. The entry
        // gets this one difference and is not also reported as missing.
        if (!cannot.isEmpty()) {
            add(cannot + QLatin1String("-not-told"), path,
                QStringLiteral("copied as complete; the copy has %1").arg(describe(copy.value(path))));
            continue;
        }
        if (!copy.contains(path)) {
            const QByteArray name = path.mid(path.lastIndexOf('/') + 1);
            // When Source/a is missing with all below it, only Source/a is reported: Source/a/b
            // finds its folder absent from the copy but present in the original.
            if (!copy.contains(folderOf(path)) && original.contains(folderOf(path)))
                continue; // told once, for the folder
            add(isUtf8(name) ? QStringLiteral("missing") : QStringLiteral("name-dropped"), path,
                describe(it.value()));
            continue;
        }
        compareEntry(path, it.value(), copy.value(path));
    }
    // The other direction finds what the copy has too much. The trash is reported once, by its top
    // folder. Other additions are reported only where the original has a folder as their parent,
    // so the contents of a file that became a folder add nothing to its "type" difference.
    for (auto it = copy.constBegin(); it != copy.constEnd(); ++it) {
        const QByteArray &path = it.key();
        if (path == "Source/.trash")
            add(QStringLiteral("trash-copied"), path, describe(it.value()));
        else if (!isTrash(path) && !original.contains(path)
                 && original.value(folderOf(path)).type == TreeSnapshot::Folder)
            add(QStringLiteral("extra"), path, describe(it.value()));
    }
}

void CopyComparison::compareEntry(const QByteArray &path, const TreeSnapshot::Entry &original,
                                  const TreeSnapshot::Entry &copy)
{
    // The type comes first, because the remaining checks make sense only between entries of the
    // same type.
    if (copy.type != original.type) {
        add(QStringLiteral("type"), path, describe(original) + QLatin1String(" became ") + describe(copy));
        return;
    }
    if (original.type == TreeSnapshot::Link) {
        compareLink(path, original.linkText, copy.linkText);
        return;
    }
    // No return here: a file with a wrong mode still has its bytes compared.
    if (copy.mode != original.mode) {
        add(original.type == TreeSnapshot::Folder ? QStringLiteral("folder-mode") : QStringLiteral("file-mode"), path,
            QStringLiteral("%1 became %2").arg(original.mode, 4, 8, QLatin1Char('0')).arg(copy.mode, 4, 8, QLatin1Char('0')));
    }
    if (original.type != TreeSnapshot::File)
        return;
    // Must come before the size check, which a file that grows during the command need not meet.
    if (!m_in.growingFile.isEmpty() && path == m_in.growingFile) {
        compareGrowingFile(path, copy);
        return;
    }
    if (copy.size != original.size || copy.digest != original.digest) {
        add(QStringLiteral("bytes"), path, QStringLiteral("%1 bytes, the copy %2 bytes%3")
                                               .arg(original.size).arg(copy.size)
                                               .arg(copy.size == original.size ? QStringLiteral(" that differ") : QString()));
    } else if (isSparse(original) && copy.allocated > original.allocated + qMax<off_t>(1 << 20, original.allocated)) {
        // Reached only when size and bytes agree. An original with 4 MiB on disk allows the copy 8
        // MiB; one with less than 1 MiB on disk allows 1 MiB more than it has.
        add(QStringLiteral("sparse-filled"), path,
            QStringLiteral("%1 bytes on disk, the copy %2").arg(original.allocated).arg(copy.allocated));
    }
}

void CopyComparison::compareLink(const QByteArray &path, const QByteArray &originalText, const QByteArray &copyText)
{
    // Each text is resolved from its own tree, so the same relative text can lead to two different
    // places.
    const QByteArray originalPlace = placeOf(m_in.originalFolder + '/' + folderOf(path), originalText);
    const QByteArray copyPlace = placeOf(m_in.copyFolder + '/' + folderOf(path), copyText);
    const QByteArray &from = m_in.originalFolder;
    // A target in the trash does not count as copied, since the copy has no trash to point into.
    const bool intoCopied = (isCopiedPlace(originalPlace, from + "/Source") || isCopiedPlace(originalPlace, from + "/Include"))
        && !isCopiedPlace(originalPlace, from + "/Source/.trash");
    // A relative link inside the copied folders works in the copy just as written, so its text
    // must not change. Others are judged by where they lead: "../../x" in /w/project/Source leads
    // to /w/x, and from /w/deeper/copies/copy/Source it takes "../../../../x" or the absolute path
    // to get there.
    if (intoCopied && !originalText.startsWith('/')) {
        if (copyText != originalText)
            add(QStringLiteral("link-rewritten"), path,
                QString::fromUtf8(shown(originalText) + " became " + shown(copyText)));
    } else if (copyPlace != originalPlace
               && !(intoCopied && copyPlace == m_in.copyFolder + originalPlace.mid(from.size()))
               && !(originalPlace == from && copyText == originalText)) {
        // An absolute link into the copied folders may point into the copy
        // instead, and a link to the project folder to the copy's.
        add(QStringLiteral("link-moved"), path,
            QString::fromUtf8(shown(originalText) + " (to " + shown(originalPlace) + ") became " + shown(copyText)
                              + " (to " + shown(copyPlace) + ")"));
    }
}

void CopyComparison::compareGrowingFile(const QByteArray &path, const TreeSnapshot::Entry &copy)
{
    const QByteArray original = m_in.originalFolder + '/' + path;
    // The size is checked first, as the digest is then taken over just that many bytes. It is read
    // from the original on disk, not from a snapshot, whose digest would cover another length.
    if (copy.size != m_in.growingStartSize)
        add(QStringLiteral("growing-size"), path,
            QStringLiteral("%1 bytes when its copy began, the copy %2").arg(m_in.growingStartSize).arg(copy.size));
    else if (TreeSnapshot::digestOf(original, copy.size) != copy.digest)
        add(QStringLiteral("growing-bytes"), path, QStringLiteral("the copy's %1 bytes are not the original's first").arg(copy.size));
}

void CopyComparison::compareFailedCopy()
{
    const QString message = m_in.told.join(QLatin1Char('\n'));
    if (m_in.copyFolderExists) {
        add(QStringLiteral("left-behind"), QByteArray(),
            QStringLiteral("%1 entries left in the failed copy").arg(m_in.copy.entries().size()));
    }
    // A failure is justified by an entry that no copy can make, whether or not the message names
    // it, or by a name that is not UTF-8, but then only if the message names one. An unreadable
    // file left out of the message thus gives "unreadable-file-not-named" without
    // "failed-needlessly".
    bool mustFail = false;
    bool oddNameNamed = false;
    QList<QByteArray> oddNames;
    const auto &original = m_in.before.entries();
    for (auto it = original.constBegin(); it != original.constEnd(); ++it) {
        const QByteArray &path = it.key();
        if (isTrash(path))
            continue;
        const QString cannot = uncopyable(it.value());
        QString line;
        if (!cannot.isEmpty()) {
            mustFail = true;
            // names() also fills line with the words around the name, which hasReason() then
            // searches for an explanation.
            if (!names(message, path, &line))
                add(cannot + QLatin1String("-not-named"), path, message.left(300));
            else if (!hasReason(line))
                add(cannot + QLatin1String("-no-reason"), path, message.left(600));
        } else if (!isUtf8(path.mid(path.lastIndexOf('/') + 1))) {
            oddNames << path;
            oddNameNamed = oddNameNamed || names(message, path);
        }
    }
    if (!mustFail && !oddNameNamed)
        add(QStringLiteral("failed-needlessly"), QByteArray(),
            message.isEmpty() ? QStringLiteral("without a message") : message.left(300));
}

void CopyComparison::compareOriginal()
{
    // Trash is not skipped here: the command must leave that part of the original alone too.
    const auto &before = m_in.before.entries();
    const auto &after = m_in.after.entries();
    for (auto it = before.constBegin(); it != before.constEnd(); ++it) {
        const TreeSnapshot::Entry now = after.value(it.key());
        const TreeSnapshot::Entry &then = it.value();
        // The growing file may change in size and bytes, but its type and mode must still hold.
        const bool growing = !m_in.growingFile.isEmpty() && it.key() == m_in.growingFile;
        if (now.type != then.type || now.mode != then.mode || now.linkText != then.linkText
            || (!growing && (now.digest != then.digest || now.size != then.size)))
            add(QStringLiteral("original-changed"), it.key(), describe(then) + QLatin1String(" became ") + describe(now));
    }
    for (auto it = after.constBegin(); it != after.constEnd(); ++it) {
        if (!before.contains(it.key()))
            add(QStringLiteral("original-changed"), it.key(), QLatin1String("new: ") + describe(it.value()));
    }
}

void CopyComparison::add(const QString &kind, const QByteArray &path, const QString &detail)
{
    m_differences << Difference{kind, path, detail};
}

// The result is also the first part of a difference's kind, to which callers add "-not-told",
// "-not-named" or "-no-reason". Links fall to the default and can be copied, whatever they point
// at.
QString CopyComparison::uncopyable(const TreeSnapshot::Entry &entry)
{
    switch (entry.type) {
    case TreeSnapshot::Folder:
        return entry.readable ? QString() : QStringLiteral("unreadable-folder");
    case TreeSnapshot::File:
        return entry.readable ? QString() : QStringLiteral("unreadable-file");
    case TreeSnapshot::Pipe:
    case TreeSnapshot::Socket:
    case TreeSnapshot::Device:
        return QStringLiteral("special-file");
    default:
        return QString();
    }
}

bool CopyComparison::isTrash(const QByteArray &path)
{
    // The slash in the prefix keeps a neighbour such as Source/.trashcan out of the trash.
    return path == "Source/.trash" || path.startsWith("Source/.trash/");
}

bool CopyComparison::isCopiedPlace(const QByteArray &place, const QByteArray &folder)
{
    return place == folder || place.startsWith(folder + '/');
}

QByteArray CopyComparison::folderOf(const QByteArray &path)
{
    const int slash = path.lastIndexOf('/');
    // "Source/a/b.cpp" gives "Source/a", and a top folder such as "Source" gives an empty path.
    return slash < 0 ? QByteArray() : path.left(slash);
}

QByteArray CopyComparison::placeOf(const QByteArray &linkFolder, const QByteArray &text)
{
    // The disk is not consulted, so links with no target can be judged too. From
    // /w/project/Source, "../Include/./a.h" gives /w/project/Include/a.h.
    const QByteArray joined = text.startsWith('/') ? text : linkFolder + '/' + text;
    QList<QByteArray> parts;
    for (const QByteArray &part : joined.split('/')) {
        if (part.isEmpty() || part == ".")
            continue;
        if (part == "..") {
            // A ".." at the root stays at the root, as the system has it.
            if (!parts.isEmpty())
                parts.removeLast();
            continue;
        }
        parts << part;
    }
    return '/' + parts.join('/');
}

bool CopyComparison::isUtf8(const QByteArray &bytes)
{
    // An empty name counts as valid.
    const auto *data = reinterpret_cast<const unsigned char *>(bytes.constData());
    for (int at = 0; at < bytes.size();) {
        const int length = utf8SequenceLength(data + at, bytes.size() - at);
        if (length == 0)
            return false;
        at += length;
    }
    return true;
}

QByteArray CopyComparison::shown(const QByteArray &bytes, const char *alsoEscaped)
{
    // Decided for the whole text: a single invalid byte makes every byte beyond ASCII appear as
    // \xNN, the valid characters among them too.
    const bool utf8 = isUtf8(bytes);
    QByteArray out;
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        // The backslash is escaped as well, so that a \xNN in the result can only come from here
        // and can be turned back.
        if (byte < 0x20 || byte == 0x7f || c == '\\' || (c && std::strchr(alsoEscaped, c)) || (byte >= 0x80 && !utf8))
            out += "\\x" + QByteArray::number(byte, 16).rightJustified(2, '0');
        else
            out += c;
    }
    return out;
}

bool CopyComparison::names(const QString &text, const QByteArray &path, QString *line)
{
    QString pattern;
    const auto *data = reinterpret_cast<const unsigned char *>(path.constData());
    for (int at = 0; at < path.size();) {
        const int length = utf8SequenceLength(data + at, path.size() - at);
        // An invalid byte is matched alone and the search for a sequence resumes at the next one,
        // so valid characters after it are still matched as themselves.
        if (length == 0 || data[at] < 0x20 || data[at] == 0x7f) {
            pattern += shownByte(data[at]);
            ++at;
        } else {
            pattern += QRegularExpression::escape(QString::fromUtf8(path.constData() + at, length));
            at += length;
        }
    }
    // Not a longer name that starts with this one.
    const QRegularExpression named(pattern + QLatin1String("(?![^\\s:,;)\"'\\x{201d}])"));
    // The name must be followed by the end of the text, white space or one of the listed marks. A
    // dot is not among them, so Source/a is not found in "Source/a.cpp". Nothing is asked of what
    // stands before, so an absolute path that ends in the name matches.
    const QRegularExpressionMatch match = named.match(text);
    if (!match.hasMatch())
        return false;
    if (line) {
        // The rest of the line the name ends on, and of the line before the name
        // when the name begins one; or the next line when nothing follows it.
        const int end = match.capturedEnd();
        int lineEnd = text.indexOf(QLatin1Char('\n'), end);
        QString rest = text.mid(end, lineEnd < 0 ? -1 : lineEnd - end);
        // One character or less, such as a colon or a closing quote, counts as nothing following.
        if (rest.trimmed().size() <= 1 && lineEnd >= 0) {
            const int nextEnd = text.indexOf(QLatin1Char('\n'), lineEnd + 1);
            rest += text.mid(lineEnd + 1, nextEnd < 0 ? -1 : nextEnd - lineEnd - 1);
        }
        const int lineStart = text.lastIndexOf(QLatin1Char('\n'), match.capturedStart()) + 1;
        const QString before = text.mid(lineStart, match.capturedStart() - lineStart);
        // Cuts off the leading part of an absolute path. "Cannot read /w/project/Source/a.cpp:
        // Permission denied" leaves "Cannot read : Permission denied".
        const int pathStart = before.lastIndexOf(QRegularExpression(QStringLiteral("[\\s\"'(]")));
        *line = (pathStart < 0 ? QString() : before.left(pathStart)) + QLatin1Char(' ') + rest;
    }
    return true;
}

bool CopyComparison::hasReason(const QString &line)
{
    // A word of the line that is not a part of another path.
    static const QRegularExpression path(QStringLiteral("\\S*/\\S*"));
    static const QRegularExpression word(QStringLiteral("[[:alpha:]]{4,}"));
    // Words with a slash in them are taken out first, so folder names do not pass as a reason. A
    // run of four letters in what remains is enough.
    return word.match(QString(line).remove(path)).hasMatch();
}
