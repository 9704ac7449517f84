// The waits with ppoll: SIGINT and SIGTERM stay blocked except inside ppoll,
// which lets them in atomically with starting to wait.
#include "LineWait.h"

#include "MonotonicClock.h"

#include <algorithm>
#include <cerrno>
#include <csignal>
#include <poll.h>

namespace {

// Written by the signal handler, hence volatile sig_atomic_t; it is never reset, so a stop request
// stays in force.
volatile std::sig_atomic_t stopRequested = 0;
sigset_t waitMask{};

void RequestStop(int) { stopRequested = 1; }

// A deadline already past gives zero, so ppoll looks once and returns without waiting.
timespec TimeLeft(int64_t deadlineNs)
{
    const int64_t left = std::max<int64_t>(0, deadlineNs - MonotonicNs());
    return {static_cast<time_t>(left / 1000000000), static_cast<long>(left % 1000000000)};
}

} // namespace

void HoldStopRequests()
{
    struct sigaction action
    {};
    action.sa_handler = RequestStop;
    sigemptyset(&action.sa_mask);
    sigaction(SIGINT, &action, nullptr);
    sigaction(SIGTERM, &action, nullptr);
    sigset_t stopSignals;
    sigemptyset(&stopSignals);
    sigaddset(&stopSignals, SIGINT);
    sigaddset(&stopSignals, SIGTERM);
    // Saves the previous mask in waitMask; the two signals are then taken out of it, so ppoll lets
    // them in even if they were blocked at the start.
    sigprocmask(SIG_BLOCK, &stopSignals, &waitMask);
    sigdelset(&waitMask, SIGINT);
    sigdelset(&waitMask, SIGTERM);
}

bool StopRequested() { return stopRequested != 0; }

LineWake WaitForLine(const ToolLine& line, bool wantBytes, std::optional<int64_t> deadlineNs)
{
    timespec timeout{};
    if (deadlineNs)
        timeout = TimeLeft(*deadlineNs);
    // With no events asked for, poll still reports a hang-up or an error in revents.
    pollfd fd{static_cast<int>(line.WaitOn().native), static_cast<short>(wantBytes ? POLLIN : 0), 0};
    const int ready = ppoll(&fd, 1, deadlineNs ? &timeout : nullptr, &waitMask);
    if (ready < 0)
        return errno == EINTR ? LineWake::Deadline : LineWake::Failed;
    if (ready == 0)
        return LineWake::Deadline;
    // Bytes win over a hang-up reported with them, so the last data can still be read.
    return (fd.revents & POLLIN) ? LineWake::Bytes : LineWake::Other;
}

void SleepUntil(int64_t deadlineNs)
{
    // Another handled signal can end ppoll early, so the clock is checked again.
    while (!stopRequested && MonotonicNs() < deadlineNs) {
        const timespec timeout = TimeLeft(deadlineNs);
        ppoll(nullptr, 0, &timeout, &waitMask);
    }
}
