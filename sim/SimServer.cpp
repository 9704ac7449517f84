#include "SimServer.h"

#include "LinkPath.h"
#include "ModbusSlave.h"
#include "MonotonicClock.h"
#include "Noise.h"

#include <cerrno>
#include <cstdio>
#include <poll.h>

volatile std::sig_atomic_t SimServer::stopRequested = 0;

namespace {

// Gives the tool time to read the last reply: closing the master discards what
// the terminal side has not read yet.
constexpr int64_t kUnplugGraceMs = 200;
// Pause after a hang-up on the master, so a closed line does not spin the loop.
constexpr int64_t kHangupPauseMs = 20;

} // namespace

SimServer::SimServer(const SimOptions& options)
    : m_options(options), m_framer(frameGapMs(options.line)), m_random(std::random_device{}())
{
    m_state.station = options.station;
    m_state.line = options.line;
    m_state.hardwareId = options.hardwareId;
    sigprocmask(SIG_BLOCK, nullptr, &m_waitMask);
    sigdelset(&m_waitMask, SIGINT);
    sigdelset(&m_waitMask, SIGTERM);
}

int SimServer::run()
{
    if (!setUp())
        return 1;
    m_startNs = monotonicNs();
    serve();
    removeLink(m_linkPath, m_line.terminalPath());
    m_line.close();
    if (m_log)
        std::fclose(m_log);
    return 0;
}

bool SimServer::setUp()
{
    std::string error;
    m_linkPath = m_options.linkPath;
    if ((m_linkPath.empty() && !prepareDefaultLinkPath(m_linkPath, error)) || !m_line.open(error) ||
        !installLink(m_line.terminalPath(), m_linkPath, error)) {
        std::fprintf(stderr, "zrv7716-sim: %s\n", error.c_str());
        return false;
    }
    if (!m_options.logPath.empty() && !(m_log = std::fopen(m_options.logPath.c_str(), "a"))) {
        std::fprintf(stderr, "zrv7716-sim: cannot open the log %s\n", m_options.logPath.c_str());
        return false;
    }
    std::printf("%s\n", m_linkPath.c_str());
    std::fflush(stdout);
    std::fprintf(stderr, "zrv7716-sim: %s -> %s, %u bit/s, station %u\n", m_linkPath.c_str(),
                 m_line.terminalPath().c_str(), m_state.line.baud, m_state.station);
    return true;
}

void SimServer::serve()
{
    while (!stopRequested) {
        int timeoutMs = -1;
        if (const auto gapEnd = m_framer.gapEndsAt())
            timeoutMs = static_cast<int>(std::max<int64_t>(0, *gapEnd - monotonicMs()) + 1);
        pollfd fd{m_line.masterFd(), POLLIN, 0};
        timespec timeout{timeoutMs / 1000, (timeoutMs % 1000) * 1000000L};
        const int ready = ppoll(&fd, 1, timeoutMs < 0 ? nullptr : &timeout, &m_waitMask);
        if (ready < 0 && errno != EINTR)
            return;
        // A hang-up or EIO leaves nothing to read; pause rather than spin on it.
        if (ready > 0 && !((fd.revents & POLLIN) && receive()) && !waitMs(kHangupPauseMs))
            return;
        while (!stopRequested) {
            const auto frame = m_framer.take(monotonicMs());
            if (!frame)
                break;
            process(*frame, m_frameLine);
            if (m_options.unplugAfter > 0 && m_replies >= m_options.unplugAfter) {
                waitMs(kUnplugGraceMs);
                return;
            }
        }
    }
}

bool SimServer::receive()
{
    const QByteArray bytes = m_line.readAvailable();
    if (bytes.isEmpty())
        return false;
    const auto seen = m_line.observe();
    // Bytes sent at other settings belong to another frame.
    if (!m_framer.isEmpty() && seen != m_frameLine)
        process(m_framer.flush(), m_frameLine);
    if (m_framer.isEmpty())
        m_frameLine = seen;
    m_framer.append(bytes, monotonicMs());
    return true;
}

void SimServer::logFrame(const QByteArray& frame)
{
    if (!m_log)
        return;
    const std::string hex = frame.toHex(' ').toUpper().toStdString();
    std::fprintf(m_log, "%s\n", hex.c_str());
    std::fflush(m_log);
}

void SimServer::process(const QByteArray& frame, const std::optional<ObservedLine>& seen)
{
    logFrame(frame);
    if (m_options.silent || !seen || !lineMatches(m_state.line, *seen))
        return;
    const double seconds = static_cast<double>(monotonicNs() - m_startNs) / 1e9;
    SlaveOutcome outcome = handleRequest(m_state, frame, liveReadingsAt(seconds, m_options.live));
    if (!outcome.reply)
        return;
    if (m_options.replyDelayMs > 0 && !waitMs(m_options.replyDelayMs))
        return;
    const QByteArray reply = m_options.garbage ? noiseFrame(outcome.reply->size(), m_random) : *outcome.reply;
    m_line.writePaced(reply, secondsPerCharacter(m_state.line));
    ++m_replies;
    m_state = outcome.next;
    if (outcome.newLine) {
        m_framer.setGapMs(frameGapMs(*outcome.newLine));
        std::fprintf(stderr, "zrv7716-sim: now at %u bit/s, parity code %u, stop code %u\n", outcome.newLine->baud,
                     unsigned(outcome.newLine->parity), unsigned(outcome.newLine->stopBits));
    }
}

bool SimServer::waitMs(int64_t ms)
{
    const int64_t end = monotonicNs() + ms * 1000000;
    while (!stopRequested) {
        const int64_t left = end - monotonicNs();
        if (left <= 0)
            return true;
        const timespec timeout{static_cast<time_t>(left / 1000000000), static_cast<long>(left % 1000000000)};
        ppoll(nullptr, 0, &timeout, &m_waitMask);
    }
    return false;
}
