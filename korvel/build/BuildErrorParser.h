#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// One row of the error list: what a compiler, make or the configuration
// generator printed about a line of a file.
struct BuildError
{
    QString description;
    // The file as printed.
    QString file;
    QString line;
    // The folder make was working in when the line was printed, as make named
    // it; empty when make named none. A relative file lies in it.
    QString folder;
};

// Reads the file-and-line forms out of build output, one line after another:
// "<file>:<line>:<column>:<text>" and "<file>:<line>:<text>". The file is all
// that stands before the first ":<line>:", so blanks and a drive such as "C:"
// belong to it. Make's "Entering directory" and "Leaving directory" lines are
// followed, so that a relative file is known to lie in the folder of the make
// that printed it.
class BuildErrorParser
{
public:
    // The row of one printed line, or nothing when the line names no file and
    // line, is make's own, or is one of gcc's notes on undeclared identifiers.
    std::optional<BuildError> parse(const QString &line);
    // Forgets the folders of the last build.
    void restart() { m_folders.clear(); }

    // The file of a row as a path: as printed when it is absolute, else within
    // the row's folder, or within the project folder when the row has none.
    static QString filePath(const QString &file, const QString &folder, const QString &projectFolder);

private:
    // Takes note of make's folder lines; true when the line is make's own.
    bool followMake(const QString &line);

    // The folders make entered and has not left yet, innermost last.
    QStringList m_folders;
};
