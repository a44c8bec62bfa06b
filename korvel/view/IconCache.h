#pragma once

#include <QHash>
#include <QIcon>
#include <QString>

// The icons of the files that the meta-model names, each read once: a dock
// asks for them on every row it paints.
class IconCache
{
public:
    // The icon of the file at the path; an empty icon for an empty path.
    QIcon icon(const QString &path) const
    {
        if (path.isEmpty())
            return QIcon();
        auto found = m_icons.constFind(path);
        if (found == m_icons.constEnd())
            found = m_icons.insert(path, QIcon(path));
        return found.value();
    }

private:
    mutable QHash<QString, QIcon> m_icons;
};
