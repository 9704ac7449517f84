#pragma once
// The virtual module's waits: for the tool's bytes on its line or for a
// deadline, whichever comes first, so a paced line costs no CPU between its
// events. A stop request (Ctrl+C, a termination request) is let in only while
// waiting: it can never slip in between looking at StopRequested() and starting
// to wait, and a reply being written is always written whole. The one
// implementation is chosen when building (LineWaitPosix.cpp).

#include "ToolLine.h"

#include <cstdint>
#include <optional>

// Catches the stop requests and holds them back outside the waits below. Called
// once, before the first wait.
void HoldStopRequests();
bool StopRequested();

enum class LineWake {
    Deadline, // the deadline passed, or a stop request came
    Bytes,    // the line has bytes to read
    Other,    // the line hung up or failed, with nothing to read
    Failed,   // the wait itself failed
};

// Without `wantBytes` only a hang-up or a failure ends the wait early (the
// tool's bytes wait in the line meanwhile). Without a deadline it waits for as
// long as it takes. Deadlines are MonotonicNs() times.
LineWake WaitForLine(const ToolLine& line, bool wantBytes, std::optional<int64_t> deadlineNs);
// Returns at the deadline or at a stop request.
void SleepUntil(int64_t deadlineNs);
