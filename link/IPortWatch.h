#pragma once
// Where the system tells that serial devices may have come or gone, and what is
// there now. The one implementation is chosen when building: PortWatchLinux.cpp
// watches the device folders through the kernel's folder notifications.

#include <QStringList>
#include <functional>
#include <memory>

class IPortWatch
{
public:
    virtual ~IPortWatch() = default;

    // Called whenever something may have changed; also when nothing that
    // matters did (the caller compares snapshots).
    virtual void SetChanged(std::function<void()> changed) = 0;
    // The places to watch (Places() below); the ones that do not exist yet are
    // watched through the nearest place above them that does.
    virtual void Watch(const QStringList& places) = 0;
    virtual QStringList Watched() const = 0;

    // A snapshot of the serial devices and of the given device paths, in a form
    // that changes exactly when they do.
    static QStringList Snapshot(const QStringList& namedDevices);
    // What to watch for them.
    static QStringList Places(const QStringList& namedDevices);
};

std::unique_ptr<IPortWatch> NewPortWatch();
