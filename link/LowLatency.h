#pragma once
// How long a serial adapter may hold received bytes before it hands them to the
// computer, and asking the driver to make that short. USB adapters pass bytes on
// in packets: an FTDI chip when 62 bytes wait or its latency timer runs out
// (16 ms unless set otherwise); the driver's low-latency flag (what
// `setserial low_latency` sets) makes it 1 ms. A pseudo-terminal has neither the
// flag nor the timer: the ioctl fails there and the worst hand-over is assumed.

#include "ReplyDeadline.h"

#include <QString>
#include <optional>

namespace LowLatency {

// The longest hand-over assumed when the adapter does not tell: FTDI's default timer.
inline constexpr int kWorstHandOverMs = 16;
// How late the computer may take up bytes that the adapter has handed over.
inline constexpr int kSchedulingMarginMs = ::kSchedulingMarginMs;

struct Grant
{
    bool flagOn = false;  // the driver's low-latency flag is set (by us or before us)
    bool changed = false; // we set it: Restore clears it again
    int handOverMs = kWorstHandOverMs;
    bool handOverTold = false; // the adapter's latency timer is known: handOverMs is not the worst assumed
};

// Sets the low-latency flag on the open terminal fd where the driver has it, and
// says what hand-over follows from it. device is the path fd was opened from (for
// the adapter's latency timer in sysfs); sysRoot is "/sys" outside tests.
Grant Ask(int fd, const QString& device, const QString& sysRoot = QStringLiteral("/sys"));
// Clears the flag again when Ask set it; call before fd is closed.
void Restore(int fd, const Grant& grant);

// The hand-over that follows from the flag and the FTDI latency timer (none: not an
// FTDI adapter, or unknown): the flag makes FTDI hand over after 1 ms; other
// adapters do not say, so the worst is assumed.
int HandOverMs(bool flagOn, std::optional<int> latencyTimerMs);
// The latency timer of the FTDI adapter behind device, in ms; none for other devices.
std::optional<int> LatencyTimerMs(const QString& device, const QString& sysRoot = QStringLiteral("/sys"));

} // namespace LowLatency
