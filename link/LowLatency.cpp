/*
 * Asks the driver for its low-latency flag, reads the adapter's latency timer from sysfs, and
 * derives from both how long received bytes may be held back. The Grant from Ask must be kept for
 * Restore, which clears the flag only where Ask set it.
 */
#include "LowLatency.h"

#include <QFile>
#include <QFileInfo>
#include <algorithm>

#ifdef Q_OS_LINUX
#include <linux/serial.h>
#include <sys/ioctl.h>
#endif

namespace LowLatency {

namespace {
// FTDI's latency timer is 1 to 255 ms.
constexpr int kLongestTimerMs = 255;
} // namespace

int HandOverMs(bool flagOn, std::optional<int> latencyTimerMs)
{
    // Without a known timer the flag counts for nothing: 16 ms either way. With a timer of 16 the
    // flag gives 1 and no flag 16; a timer of 0 counts as 1.
    if (!latencyTimerMs)
        return kWorstHandOverMs;
    return flagOn ? 1 : std::clamp(*latencyTimerMs, 1, kLongestTimerMs);
}

std::optional<int> LatencyTimerMs(const QString& device, const QString& sysRoot)
{
    // A link is followed to the real device, whose name sysfs uses; a path that leads nowhere
    // keeps its own last part.
    const QString canonical = QFileInfo(device).canonicalFilePath();
    const QString name = QFileInfo(canonical.isEmpty() ? device : canonical).fileName();
    if (name.isEmpty())
        return std::nullopt;
    QFile file(sysRoot + QStringLiteral("/class/tty/") + name + QStringLiteral("/device/latency_timer"));
    if (!file.open(QIODevice::ReadOnly))
        return std::nullopt;
    bool ok = false;
    const int ms = QString::fromLatin1(file.read(16)).trimmed().toInt(&ok);
    if (!ok || ms < 0)
        return std::nullopt;
    return ms;
}

Grant Ask(int fd, const QString& device, const QString& sysRoot)
{
    Grant grant;
#ifdef Q_OS_LINUX
    serial_struct serial{};
    if (fd >= 0 && ::ioctl(fd, TIOCGSERIAL, &serial) == 0) {
        grant.flagOn = (serial.flags & ASYNC_LOW_LATENCY) != 0;
        if (!grant.flagOn) {
            serial.flags |= ASYNC_LOW_LATENCY;
            // What the driver kept is read back: it may refuse or ignore the flag.
            if (::ioctl(fd, TIOCSSERIAL, &serial) == 0 && ::ioctl(fd, TIOCGSERIAL, &serial) == 0) {
                grant.flagOn = (serial.flags & ASYNC_LOW_LATENCY) != 0;
                grant.changed = grant.flagOn;
            }
        }
    }
#else
    Q_UNUSED(fd);
#endif
    const std::optional<int> latencyTimer = LatencyTimerMs(device, sysRoot);
    grant.handOverMs = HandOverMs(grant.flagOn, latencyTimer);
    grant.handOverTold = latencyTimer.has_value();
    return grant;
}

void Restore(int fd, const Grant& grant)
{
#ifdef Q_OS_LINUX
    serial_struct serial{};
    if (!grant.changed || fd < 0 || ::ioctl(fd, TIOCGSERIAL, &serial) != 0)
        return;
    // The settings were read afresh, so only this one flag changes.
    serial.flags &= ~static_cast<int>(ASYNC_LOW_LATENCY);
    ::ioctl(fd, TIOCSSERIAL, &serial);
#else
    Q_UNUSED(fd);
    Q_UNUSED(grant);
#endif
}

} // namespace LowLatency
