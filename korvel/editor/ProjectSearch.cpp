#include "editor/ProjectSearch.h"

#include "editor/SourceFile.h"
#include "editor/TermMatcher.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QtConcurrent>

#include <functional>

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

// The hits of the matcher in the file as the editor would show it, read a
// piece of whole lines at a time so that a large file never stands in memory
// whole; false with a note when it is left out.
bool searchFile(const QString &path, const QString &shownPath, const TermMatcher &matcher,
                QVector<ProjectSearch::Hit> &hits, QString &note)
{
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        note = QStringLiteral("%1: cannot be read (%2)").arg(shownPath, file.errorString());
        return false;
    }
    QByteArray rest;
    int firstLine = 1;
    int offset = 0;
    bool fileStart = true;
    for (;;) {
        QByteArray bytes = rest + file.read(ProjectSearch::pieceBytes);
        const bool atEnd = file.atEnd();
        if (bytes.contains('\0')) {
            note = QStringLiteral("%1: binary file").arg(shownPath);
            hits.clear();
            return false;
        }
        const int cut = atEnd ? bytes.size() : bytes.lastIndexOf('\n') + 1;
        rest = bytes.mid(cut);
        bytes.truncate(cut);
        const QString text = decodePiece(std::move(bytes), fileStart);
        fileStart = fileStart && cut == 0;
        for (ProjectSearch::Hit hit : ProjectSearch::hitsIn(text, matcher)) {
            hit.line += firstLine - 1;
            hit.end += offset;
            hits.append(std::move(hit));
        }
        firstLine += text.count(QLatin1Char('\n'));
        offset += text.size();
        if (atEnd)
            return true;
    }
}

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
    QStringList files;
    for (const QString &relative : projectFiles(request.projectDirectory)) {
        if (mask.match(relative.mid(relative.lastIndexOf(QLatin1Char('/')) + 1)).hasMatch())
            files << relative;
    }
    // The files are read and matched on the pool's threads, and gathered in order.
    struct Searched
    {
        File file;
        QString note;
    };
    const QDir root(request.projectDirectory);
    const std::function<Searched(const QString &)> search = [&](const QString &relative) {
        Searched searched;
        if (cancelled && *cancelled)
            return searched;
        searched.file.path = root.filePath(relative);
        const auto open = request.openTexts.constFind(searched.file.path);
        if (open != request.openTexts.constEnd())
            searched.file.hits = hitsIn(*open, matcher);
        else
            searchFile(searched.file.path, relative, matcher, searched.file.hits, searched.note);
        return searched;
    };
    for (Searched &searched : QtConcurrent::blockingMapped<QVector<Searched>>(files, search)) {
        if (!searched.note.isEmpty())
            result.notes << searched.note;
        if (!searched.file.hits.isEmpty())
            result.files.append(std::move(searched.file));
    }
    return result;
}

QVector<ProjectSearch::Hit> ProjectSearch::hitsIn(const QString &text, const TermMatcher &matcher)
{
    QVector<Hit> hits;
    int line = 1;
    int lineStart = 0;
    int lineEnd = -1;
    QString lineText;
    for (int start = matcher.indexIn(text); start >= 0; start = matcher.indexIn(text, start + matcher.length())) {
        if (start > lineEnd) {
            for (int next = text.indexOf(QLatin1Char('\n'), lineStart); next >= 0 && next < start;
                 next = text.indexOf(QLatin1Char('\n'), lineStart)) {
                lineStart = next + 1;
                ++line;
            }
            lineEnd = text.indexOf(QLatin1Char('\n'), lineStart);
            if (lineEnd < 0)
                lineEnd = text.size();
            lineText = text.mid(lineStart, lineEnd - lineStart);
        }
        hits.append({line, lineText, start - lineStart, start + matcher.length()});
    }
    return hits;
}
