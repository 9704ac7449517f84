#pragma once
// Monotonic time for frame gaps and byte pacing.

#include <cstdint>

int64_t MonotonicNs();
inline int64_t MonotonicMs() { return MonotonicNs() / 1000000; }
