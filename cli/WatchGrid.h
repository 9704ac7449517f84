#pragma once
// Where watch's rows fall: row k is due at k intervals after the start. After a
// row that took longer than an interval (a stalled line, a reply time-out), the
// next row is the next slot still ahead, so that the rows stay on their grid and
// a stall gives one row with its error instead of a burst of late rows after it.

#include <cstdint>

// The slot of the next row after the row in slot done, when elapsedMs have passed since the start.
inline int64_t NextWatchSlot(int64_t done, int64_t elapsedMs, int intervalMs)
{
    const int64_t passed = elapsedMs / intervalMs; // the slot now running
    return passed >= done + 1 ? passed + 1 : done + 1;
}
