#pragma once
// A single-shot wake at a time on the line's clock (LineClockUs), kept to the
// microsecond where the system can: the line's silences are a few milliseconds,
// and a timer that rounds up to the next whole millisecond would lose one on
// every request. It rings from the event loop, never inside the caller's call.
//
// One file implements it per system: PreciseWakeLinux.cpp (a timerfd under a
// QSocketNotifier) or PreciseWakeQt.cpp (a precise QTimer, to the millisecond),
// chosen by the build.

#include <cstdint>
#include <functional>
#include <memory>

class PreciseWake
{
public:
    explicit PreciseWake(std::function<void()> rang);
    ~PreciseWake();
    PreciseWake(const PreciseWake&) = delete;
    PreciseWake& operator=(const PreciseWake&) = delete;

    // Rings once at atUs on the line's clock; a time already past rings at the
    // event loop's next turn. Replaces a wake set before.
    void At(int64_t atUs);
    // No ring until At again, not even one already due and not yet delivered.
    void Stop();

private:
    struct Impl;
    std::unique_ptr<Impl> impl;
};
