/*
 * Reads the system's monotonic clock as one nanosecond count.
 */
#include "MonotonicClock.h"

#include <ctime>

int64_t MonotonicNs()
{
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return int64_t(now.tv_sec) * 1000000000 + now.tv_nsec;
}
