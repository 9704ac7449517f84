#pragma once
// The virtual module's main loop: waits for bytes on the line, frames them, lets
// the modules on the line answer, and applies the fault options. Every wait is a
// ppoll with a deadline (the end of a frame, the next byte or packet due to the
// tool, a delayed reply), so a paced line costs no CPU between its events.

#include "AdapterHandOver.h"
#include "LinePacer.h"
#include "ModuleBus.h"
#include "PtyLine.h"
#include "RequestFramer.h"
#include "SimOptions.h"

#include <csignal>
#include <cstdio>
#include <deque>
#include <random>

class SimServer
{
public:
    explicit SimServer(const SimOptions& options);

    // Returns the exit code. Expects SIGINT and SIGTERM blocked; they are let in
    // only while waiting, and stop the loop.
    int run();

    static volatile std::sig_atomic_t stopRequested;

private:
    struct DueReply
    {
        int64_t dueNs;
        QByteArray bytes;
        LineSettings line;
    };

    bool setUp();
    void logFrame(const QByteArray& frame);
    void serve();
    std::optional<int64_t> nextDeadlineNs() const;
    bool receive(int64_t nowNs); // false when nothing was there to read
    void takeFrames(int64_t nowNs);
    void process(const QByteArray& frame, const std::optional<ObservedLine>& seen, int64_t nowNs);
    void sendDueReplies(int64_t nowNs);
    void handOver(int64_t nowNs);
    bool finishedUnplugging() const;
    // False when a stop request cut the wait short.
    bool waitMs(int64_t ms);

    SimOptions m_options;
    ModuleBus m_bus;
    PtyLine m_line;
    RequestFramer m_framer;        // without pacing: frames as the pty delivers them
    SilenceFramer m_silenceFramer; // paced: frames by the silence after them
    LinePacer m_wire;              // paced: the one wire both sides share
    AdapterHandOver m_toTool;      // the bytes on their way to the tool
    std::deque<DueReply> m_dueReplies;
    std::optional<ObservedLine> m_frameLine; // the settings the gathered bytes came in at
    std::string m_linkPath;
    int64_t m_startNs = 0;
    int m_replies = 0;
    std::mt19937 m_random;
    sigset_t m_waitMask{};
    std::FILE* m_log = nullptr;
};
