#pragma once
// Monotonic time for frame gaps and byte pacing.

#include <cstdint>

int64_t MonotonicNs();
inline int64_t MonotonicMs() { return MonotonicNs() / 1000000; }
// Sleeps until the given monotonic time, even when a signal interrupts the sleep.
void SleepUntilNs(int64_t deadlineNs);
