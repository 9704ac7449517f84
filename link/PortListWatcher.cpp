/*
 * Turns bursts of change notices into single reports, and separately retries ports that would not
 * open. The port watch calls Poke, which restarts the settle timer; when that fires, Look compares
 * a new snapshot with the last one. The recheck timer runs apart from this, while refused holds
 * ports.
 */
#include "PortListWatcher.h"

#include "IPortWatch.h"

PortListWatcher::PortListWatcher(std::unique_ptr<ITimer> settleTimer, Snapshot s, QObject* parent)
    : QObject(parent), settle(std::move(settleTimer)), snapshot(std::move(s)), watcher(NewPortWatch())
{
    // The starting state to compare with: devices already present are not reported as new.
    last = snapshot();
    settle->setInterval(SettleMs);
    connect(settle.get(), &ITimer::Timer, this, &PortListWatcher::Look);
    watcher->SetChanged([this] { Poke(); });
}

PortListWatcher::~PortListWatcher() = default;

void PortListWatcher::Watch(const QStringList& folders)
{
    wanted = folders;
    watcher->Watch(folders);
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
    // A running timer is left alone, since restarting it at each call could put the next try off
    // again and again.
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
    // The list is updated before the signal, so a slot that reads Refused or calls Recheck itself
    // works on the new state.
    Recheck(still);
    emit RefusedPortsOpen(opened);
}

QStringList PortListWatcher::Watched() const { return watcher->Watched(); }

void PortListWatcher::Poke()
{
    // Starts the quiet time anew: notices at 0, 300 and 600 ms lead to one look at 1100 ms.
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
    return IPortWatch::Snapshot(namedDevices);
}

QStringList PortListWatcher::DeviceFolders(const QStringList& namedDevices) { return IPortWatch::Places(namedDevices); }
