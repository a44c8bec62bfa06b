/*
 * Decides whether a folder may hold a new project or a copy of one, by path comparison and file
 * system checks. accepts asks refusal for a reason and shows it through the prompt; an empty
 * reason means the folder is accepted. refusal uses pathWithin to keep a copy out of its own
 * source folder. pathWithin compares the paths as written first and with links resolved second.
 */
#include "workbench/ProjectLocation.h"

#include "project/PXPrompt.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>

namespace ProjectLocation {

namespace {

QString tr(const char *text)
{
    return QCoreApplication::translate("ProjectLocation", text);
}

void report(const QString &text)
{
    PXPrompt::instance()->critical(QStringLiteral("Korvel"), text);
}

QString cleanAbsolute(const QString &path)
{
    return QDir::cleanPath(QFileInfo(path).absoluteFilePath());
}

// The path with the links of its longest existing part resolved.
QString resolved(const QString &path)
{
    // Walks up to the nearest existing ancestor, as a canonical path exists only for what is on
    // disk. With /a/link pointing to /data, /a/link/new/x peels off "/x" and "/new", then becomes
    // /data/new/x.
    QString existing = cleanAbsolute(path);
    QString rest;
    while (!QFileInfo::exists(existing)) {
        const int slash = existing.lastIndexOf(QLatin1Char('/'));
        // No existing part below the root is left, so there is no link to resolve.
        if (slash <= 0)
            return cleanAbsolute(path);
        rest.prepend(existing.mid(slash));
        existing.truncate(slash);
    }
    return QFileInfo(existing).canonicalFilePath() + rest;
}

std::optional<QString> relativeWithin(const QString &path, const QString &folder)
{
    const QString relative = QDir(folder).relativeFilePath(path);
    // Tests for "../" with its slash, so that a child named "..x" still counts as inside. An
    // absolute result means no relative path leads there, as between Windows drives.
    if (relative == QLatin1String("..") || relative.startsWith(QLatin1String("../")) || QDir::isAbsolutePath(relative))
        return std::nullopt;
    return relative == QLatin1String(".") ? QString() : relative;
}

} // namespace

std::optional<QString> pathWithin(const QString &path, const QString &folder)
{
    // An empty string is still a value here: the folder itself counts as within.
    if (std::optional<QString> written = relativeWithin(cleanAbsolute(path), cleanAbsolute(folder)))
        return written;
    return relativeWithin(resolved(path), resolved(folder));
}

QString refusal(const QString &folder, const QString &copiedProjectFolder)
{
    if (QFileInfo::exists(folder))
        return tr("Directory already exists.\nSelect another directory");
    if (!copiedProjectFolder.isEmpty() && pathWithin(folder, copiedProjectFolder))
        return tr("A copy of the project cannot lie inside the project's own folder.\nSelect another directory");
    return QString();
}

bool accepts(const QString &folder, const QString &copiedProjectFolder)
{
    const QString refused = refusal(folder, copiedProjectFolder);
    if (!refused.isEmpty())
        report(refused);
    return refused.isEmpty();
}

} // namespace ProjectLocation
