#include "build/BuildErrorParser.h"

#include <QRegularExpression>

namespace BuildErrorParser {

namespace {

// gcc's notes that follow an undeclared identifier name a file and a line too,
// and so does make's own word on a failed recipe ("make: *** [Makefile:3: all]
// Error 1"), which names no file of the project's.
bool isSkipped(const QString &line)
{
    static const QRegularExpression makeSays(QStringLiteral("^\\s*\\S*make(?:\\.exe)?(?:\\[\\d+\\])?: "));
    return line.contains(QLatin1String("(Each undeclared identifier is reported only once"))
        || line.contains(QLatin1String("for each function it appears in.)")) || makeSays.match(line).hasMatch();
}

std::optional<BuildError> match(const QRegularExpression &pattern, const QString &line, const QString &drive)
{
    const QRegularExpressionMatch found = pattern.match(line);
    if (!found.hasMatch())
        return std::nullopt;
    return BuildError{found.captured(3).trimmed(), (drive + found.captured(1)).trimmed(), found.captured(2).trimmed()};
}

// A Windows drive letter and its colon, such as "C:".
bool hasDrivePrefix(const QString &text)
{
    return text.size() >= 2 && text.at(1) == QLatin1Char(':');
}

} // namespace

// The leftmost match of a file name always starts where a run of name characters
// starts, so the patterns try no other place: a long line without a match costs
// one pass, not one pass per character.
std::optional<BuildError> parse(const QString &printed)
{
    static const QRegularExpression withColumn(QStringLiteral("(?<![^: \\t])([^: \\t]+):(\\d+):(?:\\d+):(.+)"));
    static const QRegularExpression withLine(QStringLiteral("(?<![^: \\t])([^: \\t]+):(\\d+):(.+)"));
    if (isSkipped(printed))
        return std::nullopt;
    QString line = printed.trimmed();
    QString drive;
    if (hasDrivePrefix(line)) {
        drive = line.left(2);
        line.remove(0, 2);
    }
    if (std::optional<BuildError> error = match(withColumn, line, drive))
        return error;
    return match(withLine, line, drive);
}

} // namespace BuildErrorParser
