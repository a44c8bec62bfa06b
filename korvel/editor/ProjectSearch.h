#pragma once

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

#include <atomic>

class TermMatcher;

// A search of one term through the source files of a project: every file
// under its Include and Source folders (not the trash folder Source/.trash)
// whose name matches a wildcard mask. Each file is read straight from disk and
// decoded as the source editor reads it, a piece at a time, unless the caller
// hands over the text of a document open in an editor, which is searched in
// its edited form. Binary files (holding a NUL byte) and files that cannot be
// read are left out, each with a note. It keeps nothing of the files it
// searched, may run on any thread and reads the files on the threads of Qt's
// global pool.
class ProjectSearch
{
public:
    struct Hit
    {
        int line = 0;         // 1-based
        QString lineText;     // the whole line
        int column = 0;       // where the match starts in its line
        int end = 0;          // the offset in the text just after the match
    };
    struct File
    {
        QString path;         // absolute
        QVector<Hit> hits;
    };
    struct Result
    {
        QVector<File> files;  // the files with hits, in the order searched
        QStringList notes;    // one per file left out, saying why
        QString refusal;      // why nothing was searched (a file mask that is no pattern)
        int termLength = 0;
    };
    struct Request
    {
        QString projectDirectory;
        QString term;
        bool caseSensitive = false;
        bool wholeWord = false;
        QString fileMask = QStringLiteral("*");
        // The texts of the documents open in editors, by absolute path.
        QHash<QString, QString> openTexts;
    };

    // A larger file is searched in pieces of about this many bytes, in whole
    // lines, side by side.
    static constexpr qint64 pieceBytes = 1024 * 1024;

    // The files searched, relative to the project folder: those under Include,
    // then those under Source, each folder's files by name before its subfolders.
    static QStringList projectFiles(const QString &projectDirectory);
    // Stops early, with what was found so far, once cancelled turns true.
    static Result run(const Request &request, const std::atomic<bool> *cancelled = nullptr);
    // The hits of the matcher in a text whose lines are joined by LF.
    static QVector<Hit> hitsIn(const QString &text, const TermMatcher &matcher);
    // The same in a text of ASCII characters, in its bytes; for a matcher of
    // an ASCII term.
    static QVector<Hit> hitsInAscii(const QByteArray &text, const TermMatcher &matcher);
};
