/*
 * Lists the windows still visible, the processes started and still present, and the entries under
 * a folder, each read afresh on every call. newEntries() compares a fresh walk with an earlier
 * result of entriesUnder(), so both must be given the same folder for their relative paths to
 * match.
 */
#include "windowdriver/Leftovers.h"

#include "windowdriver/DialogDismisser.h"

#include <QApplication>
#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>

#include <algorithm>

namespace Leftovers {

QStringList visibleWindows(const QList<const QWidget*>& except)
{
    QStringList shown;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (window->isVisible() && !except.contains(window))
            shown.append(DialogDismisser::describe(window));
    }
    return shown;
}

QList<qint64> childProcesses()
{
    const qint64 self = QCoreApplication::applicationPid();
    QList<qint64> children;
    const QStringList entries = QDir(QStringLiteral("/proc")).entryList(QDir::Dirs | QDir::NoDotAndDotDot);
    for (const QString& entry : entries) {
        bool isNumber = false;
        const qint64 pid = entry.toLongLong(&isNumber);
        if (!isNumber)
            continue;
        QFile stat(QStringLiteral("/proc/%1/stat").arg(pid));
        // Processes come and go during the loop; one that can no longer be read is skipped.
        if (!stat.open(QIODevice::ReadOnly))
            continue;
        // "pid (command) state ppid ...": the command may hold spaces and parentheses.
        const QByteArray line = stat.readAll();
        // "7 (my (x)) S 3 ..." is cut after the last parenthesis and the space, leaving "S 3 ...",
        // whose second field is the parent's id.
        const int close = line.lastIndexOf(')');
        const QList<QByteArray> fields = line.mid(close + 2).split(' ');
        if (fields.size() > 1 && fields[1].toLongLong() == self)
            children.append(pid);
    }
    return children;
}

QSet<QString> entriesUnder(const QString& folder)
{
    QSet<QString> entries;
    const QDir root(folder);
    // Hidden and System bring in dot files and dangling links.
    QDirIterator walk(folder, QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                      QDirIterator::Subdirectories);
    while (walk.hasNext())
        entries.insert(root.relativeFilePath(walk.next()));
    return entries;
}

QStringList newEntries(const QString& folder, const QSet<QString>& before)
{
    QStringList added;
    for (const QString& entry : entriesUnder(folder)) {
        if (!before.contains(entry))
            added.append(entry);
    }
    // Gives a stable order, which the set lacks.
    std::sort(added.begin(), added.end());
    return added;
}

} // namespace Leftovers
