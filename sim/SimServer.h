#pragma once
// The virtual module's main loop: waits for bytes on the line, frames them, lets
// the Modbus slave answer, and applies the fault options.

#include "ModuleRegisters.h"
#include "PtyLine.h"
#include "RequestFramer.h"
#include "SimOptions.h"

#include <csignal>
#include <cstdio>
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
    bool setUp();
    void logFrame(const QByteArray& frame);
    void serve();
    bool receive(); // false when nothing was there to read
    void process(const QByteArray& frame, const std::optional<ObservedLine>& seen);
    // False when a stop request cut the wait short.
    bool waitMs(int64_t ms);

    SimOptions m_options;
    ModuleState m_state;
    PtyLine m_line;
    RequestFramer m_framer;
    std::optional<ObservedLine> m_frameLine; // the settings the gathered bytes came in at
    std::string m_linkPath;
    int64_t m_startNs = 0;
    int m_replies = 0;
    std::mt19937 m_random;
    sigset_t m_waitMask{};
    std::FILE* m_log = nullptr;
};
