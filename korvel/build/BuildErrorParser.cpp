#include "build/BuildErrorParser.h"

#include <QDir>
#include <QRegularExpression>

namespace {

// gcc's notes that follow an undeclared identifier name a file and a line too;
// gcc before 4.5 printed them in parentheses on two lines, later ones as one note.
bool isUndeclaredNote(const QString &line)
{
    static const QLatin1String notes[] = {
        QLatin1String("(Each undeclared identifier is reported only once"),
        QLatin1String("for each function it appears in.)"),
        QLatin1String("note: each undeclared identifier is reported only once for each function it appears in"),
    };
    for (const QLatin1String &note : notes) {
        if (line.contains(note))
            return true;
    }
    return false;
}

// gcc quotes the source under a message: "   12 | text" and "      |   ^~"; the
// quoted text may hold anything.
bool isSourceExcerpt(const QString &line)
{
    static const QRegularExpression excerpt(QStringLiteral("^\\s*\\d*\\s\\|(?: |$)"));
    return excerpt.match(line).hasMatch();
}

// What gcc prints in front of the file of an including file.
QString withoutInclusionPrefix(const QString &line)
{
    for (const QLatin1String prefix : {QLatin1String("In file included from "), QLatin1String("from ")}) {
        if (line.startsWith(prefix))
            return line.mid(prefix.size());
    }
    return line;
}

} // namespace

std::optional<BuildError> BuildErrorParser::parse(const QString &printed)
{
    // The lazy file stops at the first ":<digits>:"; from there the pattern
    // cannot fail, so a line without a match costs one pass.
    static const QRegularExpression fileAndLine(QStringLiteral("^(.*?):(\\d+):(?:\\d+:)?(.*)$"),
                                                QRegularExpression::DotMatchesEverythingOption);
    if (isUndeclaredNote(printed) || isSourceExcerpt(printed) || followMake(printed))
        return std::nullopt;
    const QRegularExpressionMatch found = fileAndLine.match(withoutInclusionPrefix(printed.trimmed()));
    if (!found.hasMatch())
        return std::nullopt;
    BuildError error{found.captured(3).trimmed(), found.captured(1).trimmed(), found.captured(2),
                     m_folders.isEmpty() ? QString() : m_folders.last()};
    if (error.file.isEmpty() || error.description.isEmpty())
        return std::nullopt;
    return error;
}

bool BuildErrorParser::followMake(const QString &line)
{
    // "make: ", "make[2]: ", "/usr/bin/make: ", "mingw32-make.exe: " begin make's
    // own lines; the folder of a directory line stands in `...' or '...'.
    static const QRegularExpression makeSays(QStringLiteral("^\\s*\\S*make(?:\\.exe)?(?:\\[\\d+\\])?: "));
    static const QRegularExpression folderLine(QStringLiteral("^(Entering|Leaving) directory [`'](.*)'\\s*$"));
    const QRegularExpressionMatch make = makeSays.match(line);
    if (!make.hasMatch())
        return false;
    const QRegularExpressionMatch folder = folderLine.match(line.midRef(make.capturedEnd()));
    if (!folder.hasMatch())
        return true;
    if (folder.capturedRef(1) == QLatin1String("Entering"))
        m_folders.append(folder.captured(2));
    else if (m_folders.contains(folder.captured(2)))
        m_folders.removeAt(m_folders.lastIndexOf(folder.captured(2)));
    return true;
}

QString BuildErrorParser::filePath(const QString &file, const QString &folder, const QString &projectFolder)
{
    if (QDir::isAbsolutePath(file))
        return file;
    return QDir::cleanPath((folder.isEmpty() ? projectFolder : folder) + QLatin1Char('/') + file);
}
