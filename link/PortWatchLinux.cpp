// The port watch on Linux: the kernel's folder notifications (inotify, through
// QFileSystemWatcher) on /dev, /dev/serial/by-id and the folders of the devices
// the port map names, which is where a virtual module's link appears. The
// program is woken only when a folder changes.
#include "IPortWatch.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>

namespace {

class FolderPortWatch final : public IPortWatch
{
public:
    FolderPortWatch()
    {
        // The callback is looked up when the signal comes, so SetChanged may come before or after
        // Watch and may replace an earlier one.
        QObject::connect(&watcher, &QFileSystemWatcher::directoryChanged, &watcher, [this] {
            if (changed)
                changed();
        });
    }

    void SetChanged(std::function<void()> c) override { changed = std::move(c); }
    void Watch(const QStringList& folders) override;
    QStringList Watched() const override { return watcher.directories(); }

private:
    QFileSystemWatcher watcher;
    std::function<void()> changed;
};

// A folder that does not exist yet is replaced by its nearest existing parent, where its creation
// will show: without /dev/serial, /dev/serial/by-id becomes /dev. Watch must be called again to
// move down to the folder once it is there.
void FolderPortWatch::Watch(const QStringList& folders)
{
    QStringList existing;
    for (const QString& folder : folders) {
        QString f = QDir::cleanPath(folder);
        while (!QFileInfo(f).isDir() && f != QLatin1String("/") && !f.isEmpty())
            f = QFileInfo(f).path();
        if (!f.isEmpty() && !existing.contains(f))
            existing.append(f);
    }
    // Asks the watcher rather than a stored list, since it drops a deleted folder by itself.
    // Folders in both lists are left alone, so their watch has no gap.
    const QStringList now = watcher.directories();
    for (const QString& f : now)
        if (!existing.contains(f))
            watcher.removePath(f);
    for (const QString& f : existing)
        if (!now.contains(f))
            watcher.addPath(f);
}

} // namespace

std::unique_ptr<IPortWatch> NewPortWatch() { return std::make_unique<FolderPortWatch>(); }

// Two snapshots differ when a tty node, a by-id link or a named device comes or goes;
// /tmp/zrv/ttyA turns from " -" to " +" once it resolves.
QStringList IPortWatch::Snapshot(const QStringList& namedDevices)
{
    QStringList seen;
    const QDir dev(QStringLiteral("/dev"));
    for (const QString& name : dev.entryList({QStringLiteral("tty*")}, QDir::System | QDir::NoDotAndDotDot))
        seen.append(name);
    const QDir byId(QStringLiteral("/dev/serial/by-id"));
    for (const QString& name : byId.entryList(QDir::System | QDir::Files | QDir::NoDotAndDotDot))
        seen.append(QStringLiteral("by-id/") + name);
    for (const QString& device : namedDevices)
        seen.append(device +
                    (QFileInfo(device).canonicalFilePath().isEmpty() ? QStringLiteral(" -") : QStringLiteral(" +")));
    return seen;
}

QStringList IPortWatch::Places(const QStringList& namedDevices)
{
    QStringList folders{QStringLiteral("/dev"), QStringLiteral("/dev/serial/by-id")};
    for (const QString& device : namedDevices) {
        // Taken from the path's text without resolving links, so a link's own folder is watched,
        // even while the link is missing.
        const QString folder = QFileInfo(device).absolutePath();
        if (!folders.contains(folder))
            folders.append(folder);
    }
    return folders;
}
