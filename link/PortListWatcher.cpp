#include "PortListWatcher.h"

#include <QDir>
#include <QFileInfo>
#include <QFileSystemWatcher>

PortListWatcher::PortListWatcher(std::unique_ptr<ITimer> settleTimer, Snapshot s, QObject* parent)
    : QObject(parent), settle(std::move(settleTimer)), snapshot(std::move(s)),
      watcher(std::make_unique<QFileSystemWatcher>())
{
    last = snapshot();
    settle->setInterval(SettleMs);
    connect(settle.get(), &ITimer::Timer, this, &PortListWatcher::Look);
    connect(watcher.get(), &QFileSystemWatcher::directoryChanged, this, &PortListWatcher::Poke);
}

PortListWatcher::~PortListWatcher() = default;

void PortListWatcher::Watch(const QStringList& folders)
{
    wanted = folders;
    QStringList existing;
    for (const QString& folder : folders) {
        QString f = QDir::cleanPath(folder);
        while (!QFileInfo(f).isDir() && f != QLatin1String("/") && !f.isEmpty())
            f = QFileInfo(f).path();
        if (!f.isEmpty() && !existing.contains(f))
            existing.append(f);
    }
    const QStringList now = watcher->directories();
    for (const QString& f : now)
        if (!existing.contains(f))
            watcher->removePath(f);
    for (const QString& f : existing)
        if (!now.contains(f))
            watcher->addPath(f);
}

void PortListWatcher::SetRecheck(std::unique_ptr<ITimer> timer, StillRefused again)
{
    recheckTimer = std::move(timer);
    tryAgain = std::move(again);
    recheckTimer->setInterval(RecheckMs);
    connect(recheckTimer.get(), &ITimer::Timer, this, &PortListWatcher::LookAtRefused);
}

void PortListWatcher::Recheck(const QList<int>& ports)
{
    refused = ports;
    if (!recheckTimer)
        return;
    if (refused.isEmpty())
        recheckTimer->stop();
    else if (!recheckTimer->isActive())
        recheckTimer->start();
}

void PortListWatcher::LookAtRefused()
{
    if (refused.isEmpty() || !tryAgain) {
        recheckTimer->stop();
        return;
    }
    const QList<int> still = tryAgain(refused);
    QList<int> opened;
    for (int p : refused)
        if (!still.contains(p))
            opened.append(p);
    if (opened.isEmpty())
        return;
    Recheck(still);
    emit RefusedPortsOpen(opened);
}

QStringList PortListWatcher::Watched() const { return watcher->directories(); }

void PortListWatcher::Poke()
{
    settle->stop();
    settle->start();
}

void PortListWatcher::Look()
{
    settle->stop();
    // A folder that has just appeared (/dev/serial when the first adapter comes) is watched from now on.
    Watch(wanted);
    QStringList now = snapshot();
    if (now == last)
        return;
    last = std::move(now);
    emit DevicesChanged();
}

QStringList PortListWatcher::DeviceSnapshot(const QStringList& namedDevices)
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

QStringList PortListWatcher::DeviceFolders(const QStringList& namedDevices)
{
    QStringList folders{QStringLiteral("/dev"), QStringLiteral("/dev/serial/by-id")};
    for (const QString& device : namedDevices) {
        const QString folder = QFileInfo(device).absolutePath();
        if (!folders.contains(folder))
            folders.append(folder);
    }
    return folders;
}
