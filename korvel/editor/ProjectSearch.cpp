#include "editor/ProjectSearch.h"

#include "editor/SourceFile.h"
#include "editor/TermMatcher.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtConcurrent>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <functional>
#include <memory>
#include <vector>

namespace {

const QString trashFolder = QStringLiteral("Source/.trash");

void collectFiles(const QDir &root, const QString &relative, QStringList &files)
{
    if (relative == trashFolder)
        return;
    const QDir folder(root.filePath(relative));
    const QString prefix = relative + QLatin1Char('/');
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System, QDir::Name))
        files << prefix + name;
    // Linked folders are not followed, so that a link back up cannot loop.
    for (const QString &name : folder.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden | QDir::NoSymLinks, QDir::Name))
        collectFiles(root, prefix + name, files);
}

// A piece of whole lines of a file, decoded as the editor decodes the file;
// only at the start of the file is a byte-order mark no character.
QString decodePiece(QByteArray bytes, bool fileStart)
{
    SourceFile source;
    if (fileStart) {
        source.decode(std::move(bytes));
        return std::move(source.text);
    }
    source.decode(QByteArray(1, '\n') + bytes);
    return source.text.mid(1);
}

// Byte counts and tests eight bytes at a time.
constexpr std::uint64_t lowBits = 0x0101010101010101u;
constexpr std::uint64_t highBits = 0x8080808080808080u;

std::uint64_t wordAt(const char *p)
{
    std::uint64_t word;
    std::memcpy(&word, p, sizeof word);
    return word;
}

// The high bit of each byte of the word that is zero, and no other.
std::uint64_t zeroBytes(std::uint64_t word)
{
    return ~(((word & ~highBits) + ~highBits) | word | ~highBits);
}

int countBytes(const char *first, const char *last, char byte)
{
    const std::uint64_t pattern = lowBits * static_cast<unsigned char>(byte);
    int count = 0;
    for (; last - first >= 8; first += 8)
        count += int(((zeroBytes(wordAt(first) ^ pattern) >> 7) * lowBits) >> 56);
    return count + int(std::count(first, last, byte));
}

// As QByteArray::contains, through the system's quicker search.
bool containsByte(const QByteArray &bytes, char byte)
{
    return std::memchr(bytes.constData(), byte, std::size_t(bytes.size())) != nullptr;
}

bool isAsciiWithoutCarriageReturns(const QByteArray &bytes)
{
    const char *p = bytes.constData();
    const char *end = p + bytes.size();
    std::uint64_t all = 0;
    for (; end - p >= 8; p += 8)
        all |= wordAt(p);
    for (; p < end; ++p)
        all |= static_cast<unsigned char>(*p);
    return (all & highBits) == 0 && !containsByte(bytes, '\r');
}

// One piece of the search: the text of a document open in an editor, or the
// whole lines of a file that begin in one stretch of its bytes.
struct Piece
{
    int file = 0;          // index in the list of files searched
    const QString *text = nullptr;
    const QByteArray *bytes = nullptr;  // a large file's bytes, else read by the piece
    qint64 from = 0;       // the stretch of the file's bytes
    qint64 to = 0;
};

// A large file mapped into memory while its pieces are searched.
struct MappedFile
{
    QFile file;
    QByteArray bytes;

    explicit MappedFile(const QString &path)
        : file(path)
    {
        if (!file.open(QIODevice::ReadOnly))
            return;
        if (const uchar *mapped = file.map(0, file.size()))
            bytes = QByteArray::fromRawData(reinterpret_cast<const char *>(mapped), int(file.size()));
    }
};

// What one piece gives: its hits, with lines and offsets counted from the
// piece's start, and its length in lines and in characters.
struct Found
{
    QVector<ProjectSearch::Hit> hits;
    int lines = 0;
    int length = 0;
    QString note;
};

// Where the line that holds byte `at` ends: just after its line feed.
qint64 lineEnd(const QByteArray &bytes, qint64 at)
{
    if (at <= 0 || at >= bytes.size())
        return qBound<qint64>(0, at, bytes.size());
    const int feed = bytes.indexOf('\n', int(at - 1));
    return feed < 0 ? bytes.size() : feed + 1;
}

Found searchPiece(const Piece &piece, const QString &path, const QString &shownPath, const TermMatcher &matcher)
{
    Found found;
    if (piece.text) {
        found.hits = ProjectSearch::hitsIn(*piece.text, matcher);
        return found;
    }
    QByteArray bytes;
    if (piece.bytes) {
        bytes = *piece.bytes;
    } else {
        QFile file(path);
        if (!file.open(QIODevice::ReadOnly)) {
            found.note = QStringLiteral("%1: cannot be read (%2)").arg(shownPath, file.errorString());
            return found;
        }
        bytes = file.readAll();
    }
    const qint64 from = lineEnd(bytes, piece.from);
    const qint64 to = lineEnd(bytes, piece.to);
    if (to <= from)
        return found;
    const QByteArray lines = QByteArray::fromRawData(bytes.constData() + from, int(to - from));
    if (containsByte(lines, '\0')) {
        found.note = QStringLiteral("%1: binary file").arg(shownPath);
        return found;
    }
    // ASCII without carriage returns reads as it is: its bytes are its characters.
    if (matcher.isAscii() && isAsciiWithoutCarriageReturns(lines)) {
        found.hits = ProjectSearch::hitsInAscii(lines, matcher);
        found.lines = countBytes(lines.constData(), lines.constData() + lines.size(), '\n');
        found.length = lines.size();
        return found;
    }
    const QString text = decodePiece(lines, from == 0);
    found.hits = ProjectSearch::hitsIn(text, matcher);
    found.lines = text.count(QLatin1Char('\n'));
    found.length = text.size();
    return found;
}

// The hits in a text, given a reader of it that finds the next match from
// an index, counts the line feeds in a stretch, gives the start and end of
// the line that holds an index and copies a line out.
template <class Reader>
QVector<ProjectSearch::Hit> collectHits(const Reader &text, int termLength)
{
    QVector<ProjectSearch::Hit> hits;
    int line = 1;
    int counted = 0;    // line feeds are counted up to here
    int lineEnd = -1;   // the end of the line of the last hit
    int lineStart = 0;
    QString lineText;
    for (int start = text.find(0); start >= 0; start = text.find(start + termLength)) {
        if (start > lineEnd) {
            line += text.countLineFeeds(counted, start);
            counted = start;
            lineStart = text.lineStart(start);
            lineEnd = text.lineEnd(start);
            lineText = text.line(lineStart, lineEnd - lineStart);
        }
        hits.append({line, lineText, start - lineStart, start + termLength});
    }
    return hits;
}

// Reads a text of UTF-16 characters.
struct TextReader
{
    const QString &text;
    const TermMatcher &matcher;

    int find(int from) const { return matcher.indexIn(text, from); }
    int countLineFeeds(int from, int to) const
    {
        return int(std::count(text.constData() + from, text.constData() + to, QLatin1Char('\n')));
    }
    int lineStart(int at) const { return at == 0 ? 0 : text.lastIndexOf(QLatin1Char('\n'), at - 1) + 1; }
    int lineEnd(int at) const
    {
        const int end = text.indexOf(QLatin1Char('\n'), at);
        return end < 0 ? text.size() : end;
    }
    QString line(int from, int length) const { return text.mid(from, length); }
};

// Reads a text of ASCII characters in its bytes.
struct AsciiReader
{
    const QByteArray &text;
    const TermMatcher &matcher;

    int find(int from) const { return matcher.indexInAscii(text.constData(), text.size(), from); }
    int countLineFeeds(int from, int to) const { return countBytes(text.constData() + from, text.constData() + to, '\n'); }
    int lineStart(int at) const { return at == 0 ? 0 : text.lastIndexOf('\n', at - 1) + 1; }
    int lineEnd(int at) const
    {
        const int end = text.indexOf('\n', at);
        return end < 0 ? text.size() : end;
    }
    QString line(int from, int length) const { return QString::fromLatin1(text.constData() + from, length); }
};

} // namespace

QStringList ProjectSearch::projectFiles(const QString &projectDirectory)
{
    QStringList files;
    const QDir root(projectDirectory);
    for (const QString &folder : {QStringLiteral("Include"), QStringLiteral("Source")}) {
        if (root.exists(folder))
            collectFiles(root, folder, files);
    }
    return files;
}

ProjectSearch::Result ProjectSearch::run(const Request &request, const std::atomic<bool> *cancelled)
{
    Result result;
    result.termLength = request.term.size();
    const TermMatcher matcher(request.term, request.caseSensitive, request.wholeWord);
    if (!matcher.isSearchable())
        return result;
    const QRegularExpression mask(QRegularExpression::wildcardToRegularExpression(request.fileMask));
    if (!mask.isValid()) {
        result.refusal = QStringLiteral("The file mask \"%1\" is not a valid wildcard pattern.").arg(request.fileMask);
        return result;
    }
    QStringList files;
    for (const QString &relative : projectFiles(request.projectDirectory)) {
        if (mask.match(relative.mid(relative.lastIndexOf(QLatin1Char('/')) + 1)).hasMatch())
            files << relative;
    }
    // The files, a large one in several pieces, are read and matched on the
    // pool's threads, and gathered in order.
    const QDir root(request.projectDirectory);
    QVector<Piece> pieces;
    std::vector<std::unique_ptr<MappedFile>> mapped;
    for (int index = 0; index < files.size(); ++index) {
        const auto open = request.openTexts.constFind(root.filePath(files.at(index)));
        if (open != request.openTexts.constEnd()) {
            pieces.append({index, &*open, nullptr, 0, 0});
            continue;
        }
        const QString path = root.filePath(files.at(index));
        const qint64 size = QFileInfo(path).size();
        if (size > pieceBytes)
            mapped.push_back(std::make_unique<MappedFile>(path));
        if (size <= pieceBytes || mapped.back()->bytes.isNull()) {
            pieces.append({index, nullptr, nullptr, 0, size});
            continue;
        }
        for (qint64 from = 0; from < size; from += pieceBytes)
            pieces.append({index, nullptr, &mapped.back()->bytes, from, qMin(size, from + pieceBytes)});
    }
    const std::function<Found(const Piece &)> search = [&](const Piece &piece) {
        if (cancelled && *cancelled)
            return Found();
        return searchPiece(piece, root.filePath(files.at(piece.file)), files.at(piece.file), matcher);
    };
    const QVector<Found> found = QtConcurrent::blockingMapped<QVector<Found>>(pieces, search);
    for (int first = 0; first < pieces.size();) {
        const int index = pieces.at(first).file;
        File file{root.filePath(files.at(index)), {}};
        QString note;
        int line = 0;
        int offset = 0;
        for (; first < pieces.size() && pieces.at(first).file == index; ++first) {
            const Found &piece = found.at(first);
            if (note.isEmpty())
                note = piece.note;
            for (Hit hit : piece.hits) {
                hit.line += line;
                hit.end += offset;
                file.hits.append(std::move(hit));
            }
            line += piece.lines;
            offset += piece.length;
        }
        if (!note.isEmpty())
            result.notes << note;
        else if (!file.hits.isEmpty())
            result.files.append(std::move(file));
    }
    return result;
}

QVector<ProjectSearch::Hit> ProjectSearch::hitsIn(const QString &text, const TermMatcher &matcher)
{
    return collectHits(TextReader{text, matcher}, matcher.length());
}

QVector<ProjectSearch::Hit> ProjectSearch::hitsInAscii(const QByteArray &text, const TermMatcher &matcher)
{
    return collectHits(AsciiReader{text, matcher}, matcher.length());
}
