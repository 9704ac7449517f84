#pragma once
// Monotonic time for frame gaps and byte pacing.

#include <cstdint>

int64_t monotonicNs();
inline int64_t monotonicMs() { return monotonicNs() / 1000000; }
// Sleeps until the given monotonic time, even when a signal interrupts the sleep.
void sleepUntilNs(int64_t deadlineNs);
