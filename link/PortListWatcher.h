#pragma once
// Tells when serial devices may have appeared or vanished: watches the device
// folders (/dev, /dev/serial/by-id and the folders of the devices the port map
// names, which is where a virtual module's link appears) and, once they have been
// quiet for a moment, compares what is there with what was there before. Only a
// real change is reported. Costs nothing while nothing changes: the kernel wakes
// the program only when a folder changes.

#include "TimeSeams.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

class QFileSystemWatcher;

class PortListWatcher : public QObject
{
    Q_OBJECT
public:
    // What is there now, in a form that changes exactly when the devices do.
    using Snapshot = std::function<QStringList()>;

    // A quiet time lets udev finish (node, permissions, by-id link) before the look.
    static constexpr int SettleMs = 500;

    PortListWatcher(std::unique_ptr<ITimer> settleTimer, Snapshot snapshot, QObject* parent = nullptr);
    ~PortListWatcher() override;

    // The folders to watch; the ones that do not exist yet are watched through
    // the nearest folder above them that does.
    void Watch(const QStringList& folders);
    QStringList Watched() const;

    // Something in a watched folder changed: look again once it is quiet.
    void Poke();

    // The snapshot of /dev/tty*, /dev/serial/by-id and the given device paths.
    static QStringList DeviceSnapshot(const QStringList& namedDevices);
    // /dev, /dev/serial/by-id and the folders of the named devices.
    static QStringList DeviceFolders(const QStringList& namedDevices);

signals:
    void DevicesChanged();

private:
    void Look();

    std::unique_ptr<ITimer> settle;
    Snapshot snapshot;
    QStringList last;
    QStringList wanted;
    std::unique_ptr<QFileSystemWatcher> watcher;
};
