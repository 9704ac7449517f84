#pragma once
// Tells when serial devices may have appeared or vanished: hears from the
// system's port watch (IPortWatch: on Linux the device folders /dev,
// /dev/serial/by-id and the folders of the devices the port map names, which is
// where a virtual module's link appears) and, once it has been quiet for a
// moment, compares what is there with what was there before. Only a real change
// is reported. Costs nothing while nothing changes: the system wakes the program
// only when something changes.
//
// A port that would not open (another program holds it) frees itself without
// any change in the folders, when that program quits: while there are such
// ports, they are tried again every RecheckMs and the ones that open now are reported.

#include "TimeSeams.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

class IPortWatch;

class PortListWatcher : public QObject
{
    Q_OBJECT
public:
    // What is there now, in a form that changes exactly when the devices do.
    using Snapshot = std::function<QStringList()>;

    // A quiet time lets udev finish (node, permissions, by-id link) before the look.
    static constexpr int SettleMs = 500;
    static constexpr int RecheckMs = 3000;
    // Tries the ports given and returns the ones that still do not open.
    using StillRefused = std::function<QList<int>(const QList<int>& refused)>;

    PortListWatcher(std::unique_ptr<ITimer> settleTimer, Snapshot snapshot, QObject* parent = nullptr);
    ~PortListWatcher() override;

    // The places to watch (DeviceFolders); the ones that do not exist yet are
    // watched through the nearest place above them that does.
    void Watch(const QStringList& folders);
    QStringList Watched() const;

    // Something in a watched folder changed: look again once it is quiet.
    void Poke();

    // Tries `refused` again every RecheckMs (with the timer given once, and the
    // way of trying) until they all open or StopRecheck; empty: stops.
    void SetRecheck(std::unique_ptr<ITimer> timer, StillRefused tryAgain);
    void Recheck(const QList<int>& refused);
    void StopRecheck() { Recheck({}); }
    QList<int> Refused() const { return refused; }

    // The system's snapshot of the serial devices and the given device paths (on
    // Linux /dev/tty*, /dev/serial/by-id and the paths).
    static QStringList DeviceSnapshot(const QStringList& namedDevices);
    // What to watch for them (on Linux /dev, /dev/serial/by-id and the folders
    // of the named devices).
    static QStringList DeviceFolders(const QStringList& namedDevices);

signals:
    void DevicesChanged();
    // Ports that would not open at the last look open now.
    void RefusedPortsOpen(const QList<int>& ports);

private:
    void Look();
    void LookAtRefused();

    std::unique_ptr<ITimer> settle;
    Snapshot snapshot;
    QStringList last;
    QStringList wanted;
    std::unique_ptr<IPortWatch> watcher;
    std::unique_ptr<ITimer> recheckTimer;
    StillRefused tryAgain;
    QList<int> refused;
};
