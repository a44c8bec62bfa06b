#include "editor/FileWatch.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QHash>
#include <QList>
#include <QPointer>

namespace {

// The program's one system watcher and the watches of each path it holds.
class FileWatchRegistry : public QObject
{
public:
    // Made on first use, as a child of the application.
    static FileWatchRegistry *instance()
    {
        if (!registry())
            registry() = new FileWatchRegistry(QCoreApplication::instance());
        return registry();
    }
    // Null once the application has gone, or before the first watch.
    static FileWatchRegistry *existing() { return registry(); }

    void add(FileWatch *watch)
    {
        QList<FileWatch *> &watches = m_watches[watch->path()];
        watches.append(watch);
        if (watches.size() == 1 || !isWatched(watch->path()))
            watchOnDisk(watch->path());
    }

    void remove(FileWatch *watch)
    {
        const auto found = m_watches.find(watch->path());
        if (found == m_watches.end())
            return;
        found->removeOne(watch);
        if (!found->isEmpty())
            return;
        m_watches.erase(found);
        if (isWatched(watch->path()))
            m_system->removePath(watch->path());
    }

    int pathCount() const { return m_watches.size(); }

private:
    static QPointer<FileWatchRegistry> &registry()
    {
        static QPointer<FileWatchRegistry> made;
        return made;
    }

    explicit FileWatchRegistry(QObject *parent)
        : QObject(parent)
        , m_system(new QFileSystemWatcher(this))
    {
        connect(m_system, &QFileSystemWatcher::fileChanged, this, [this](const QString &path) { fileChanged(path); });
    }

    bool isWatched(const QString &path) const { return m_system->files().contains(path); }

    void watchOnDisk(const QString &path)
    {
        if (QFileInfo::exists(path))
            m_system->addPath(path);
    }

    void fileChanged(const QString &path)
    {
        // The system stops watching a path whose file was replaced or removed;
        // a file already standing in its place is watched at once.
        if (m_watches.contains(path) && !isWatched(path))
            watchOnDisk(path);
        // An owner told of the change may end other watches of the path.
        QList<QPointer<FileWatch>> watches;
        for (FileWatch *watch : m_watches.value(path))
            watches.append(watch);
        for (const QPointer<FileWatch> &watch : qAsConst(watches)) {
            if (watch)
                emit watch->changed();
        }
    }

    QFileSystemWatcher *m_system;
    QHash<QString, QList<FileWatch *>> m_watches;
};

} // namespace

FileWatch::FileWatch(const QString &path, QObject *parent)
    : QObject(parent)
    , m_path(path)
{
    setWatching(true);
}

FileWatch::~FileWatch()
{
    setWatching(false);
}

void FileWatch::setWatching(bool on)
{
    if (m_watching) {
        if (FileWatchRegistry *registry = FileWatchRegistry::existing())
            registry->remove(this);
    }
    if (on)
        FileWatchRegistry::instance()->add(this);
    m_watching = on;
}

int FileWatch::watchedFileCount()
{
    const FileWatchRegistry *registry = FileWatchRegistry::existing();
    return registry ? registry->pathCount() : 0;
}
