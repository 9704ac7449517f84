#include "SimServer.h"

#include "LinkPath.h"
#include "MonotonicClock.h"
#include "Noise.h"
#include "StationList.h"

#include <algorithm>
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
// How far apart the live values of neighbouring modules on one line drift.
constexpr double kLiveOffsetPerModuleSeconds = 37.0;
constexpr int64_t kNsPerMs = 1000000;

std::vector<BusModule> modulesOf(const SimOptions& options)
{
    BusModule module;
    module.state.line = options.line;
    if (options.stations.empty()) {
        module.state.station = options.station;
        module.state.hardwareId = options.hardwareId;
        return {module};
    }
    const auto ids = hardwareIds(options.stations, options.idGiven ? std::optional(options.hardwareId) : std::nullopt);
    std::vector<BusModule> modules;
    for (size_t i = 0; i < options.stations.size(); ++i) {
        module.state.station = options.stations[i];
        module.state.hardwareId = ids[i];
        module.liveOffsetSeconds = kLiveOffsetPerModuleSeconds * static_cast<double>(i);
        modules.push_back(module);
    }
    return modules;
}

std::string stationsText(const ModuleBus& bus)
{
    std::string text = bus.modules().size() > 1 ? "stations " : "station ";
    for (const BusModule& module : bus.modules())
        text += (&module == &bus.modules().front() ? "" : ",") + std::to_string(module.state.station);
    return text;
}

void earliest(std::optional<int64_t>& deadline, std::optional<int64_t> candidate)
{
    if (candidate && (!deadline || *candidate < *deadline))
        deadline = candidate;
}

} // namespace

SimServer::SimServer(const SimOptions& options)
    : m_options(options), m_bus(modulesOf(options)), m_framer(frameGapMs(options.line)),
      m_toTool(options.usbLatencyMs.value_or(0) * kNsPerMs), m_random(std::random_device{}())
{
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
    std::string pacing;
    if (m_options.paced)
        pacing = m_options.usbLatencyMs ? ", paced, USB hand-over " + std::to_string(*m_options.usbLatencyMs) + " ms"
                                        : ", paced";
    if (m_options.echo)
        pacing += ", echo";
    std::fprintf(stderr, "zrv7716-sim: %s -> %s, %u bit/s, %s%s\n", m_linkPath.c_str(), m_line.terminalPath().c_str(),
                 m_options.line.baud, stationsText(m_bus).c_str(), pacing.c_str());
    return true;
}

std::optional<int64_t> SimServer::nextDeadlineNs() const
{
    std::optional<int64_t> deadline;
    // The framer counts in whole milliseconds: wake just after its gap has passed.
    if (const auto gapEnd = m_framer.gapEndsAt())
        earliest(deadline, (*gapEnd + 1) * kNsPerMs);
    earliest(deadline, m_silenceFramer.frameEndsAt());
    if (m_options.paced && m_wire.busyUntil() > monotonicNs())
        earliest(deadline, m_wire.busyUntil());
    earliest(deadline, m_toTool.nextHandOverAt());
    if (!m_dueReplies.empty())
        earliest(deadline, m_dueReplies.front().dueNs);
    return deadline;
}

void SimServer::serve()
{
    while (!stopRequested) {
        timespec timeout{};
        const auto deadline = nextDeadlineNs();
        if (deadline) {
            const int64_t left = std::max<int64_t>(0, *deadline - monotonicNs());
            timeout = {static_cast<time_t>(left / 1000000000), static_cast<long>(left % 1000000000)};
        }
        // While the wire is still busy with earlier bytes, the tool's next bytes wait
        // in the terminal, as in an adapter's transmit buffer.
        const bool wireFree = !m_options.paced || m_wire.busyUntil() <= monotonicNs();
        pollfd fd{m_line.masterFd(), static_cast<short>(wireFree ? POLLIN : 0), 0};
        const int ready = ppoll(&fd, 1, deadline ? &timeout : nullptr, &m_waitMask);
        if (ready < 0 && errno != EINTR)
            return;
        // A hang-up or EIO leaves nothing to read; pause rather than spin on it.
        if (ready > 0 && !((fd.revents & POLLIN) && receive(monotonicNs())) && !waitMs(kHangupPauseMs))
            return;
        const int64_t now = monotonicNs();
        takeFrames(now);
        sendDueReplies(now);
        handOver(now);
        if (finishedUnplugging()) {
            waitMs(kUnplugGraceMs);
            return;
        }
    }
}

bool SimServer::receive(int64_t nowNs)
{
    const QByteArray bytes = m_line.readAvailable();
    if (bytes.isEmpty())
        return false;
    const auto seen = m_line.observe();
    if (!m_options.paced) {
        // Bytes sent at other settings belong to another frame.
        if (!m_framer.isEmpty() && seen != m_frameLine)
            process(m_framer.flush(), m_frameLine, nowNs);
        if (m_framer.isEmpty())
            m_frameLine = seen;
        m_framer.append(bytes, nowNs / kNsPerMs);
        return true;
    }
    if (!m_silenceFramer.isEmpty() && seen != m_frameLine) {
        takeFrames(nowNs);
        if (!m_silenceFramer.isEmpty())
            process(m_silenceFramer.flush(), m_frameLine, nowNs);
    }
    if (m_silenceFramer.isEmpty())
        m_frameLine = seen;
    // The bytes take their time on the wire at the settings the tool sends at.
    const CharacterTiming timing = characterTiming(seen ? m_bus.lineAsSeen(*seen) : m_options.line);
    const std::vector<int64_t> ends = m_wire.send(bytes.size(), nowNs, timing.characterNs);
    m_silenceFramer.arrive(bytes, ends.front() - timing.characterNs, timing);
    if (m_options.echo)
        for (qsizetype i = 0; i < bytes.size(); ++i)
            m_toTool.receive(bytes[i], ends[size_t(i)]);
    return true;
}

void SimServer::takeFrames(int64_t nowNs)
{
    while (!stopRequested) {
        const auto frame = m_options.paced ? m_silenceFramer.take(nowNs) : m_framer.take(nowNs / kNsPerMs);
        if (!frame)
            return;
        process(*frame, m_frameLine, nowNs);
    }
}

void SimServer::logFrame(const QByteArray& frame)
{
    if (!m_log)
        return;
    const std::string hex = frame.toHex(' ').toUpper().toStdString();
    std::fprintf(m_log, "%s\n", hex.c_str());
    std::fflush(m_log);
}

void SimServer::process(const QByteArray& frame, const std::optional<ObservedLine>& seen, int64_t nowNs)
{
    logFrame(frame);
    if (m_options.silent || !seen)
        return;
    // After the last reply before unplugging, the module takes no more requests.
    if (m_options.unplugAfter > 0 && m_replies + qsizetype(m_dueReplies.size()) >= m_options.unplugAfter)
        return;
    const double seconds = static_cast<double>(nowNs - m_startNs) / 1e9;
    const BusAnswer answer = m_bus.answer(frame, *seen, seconds, m_options.live);
    for (const LineChange& change : answer.lineChanges) {
        const std::string who = m_bus.modules().size() > 1 ? "station " + std::to_string(change.station) + " " : "";
        std::fprintf(stderr, "zrv7716-sim: %snow at %u bit/s, parity code %u, stop code %u\n", who.c_str(),
                     change.line.baud, unsigned(change.line.parity), unsigned(change.line.stopBits));
    }
    if (!answer.lineChanges.empty())
        m_framer.setGapMs(frameGapMs(m_bus.modules().front().state.line));
    if (answer.reply.isEmpty())
        return;
    const QByteArray reply = m_options.garbage ? noiseFrame(answer.reply.size(), m_random) : answer.reply;
    m_dueReplies.push_back({nowNs + m_options.replyDelayMs * kNsPerMs, reply, answer.line});
}

void SimServer::sendDueReplies(int64_t nowNs)
{
    while (!m_dueReplies.empty() && m_dueReplies.front().dueNs <= nowNs) {
        const DueReply reply = m_dueReplies.front();
        m_dueReplies.pop_front();
        const int64_t characterNs = characterTiming(reply.line).characterNs;
        std::vector<int64_t> times;
        if (m_options.paced) {
            times = m_wire.send(reply.bytes.size(), nowNs, characterNs);
        } else {
            // Without pacing each byte is written as it starts, one character time apart.
            for (qsizetype i = 0; i < reply.bytes.size(); ++i)
                times.push_back(nowNs + i * characterNs);
        }
        for (qsizetype i = 0; i < reply.bytes.size(); ++i)
            m_toTool.receive(reply.bytes[i], times[size_t(i)]);
        ++m_replies;
    }
}

void SimServer::handOver(int64_t nowNs)
{
    for (const QByteArray& packet : m_toTool.take(nowNs))
        m_line.write(packet);
}

bool SimServer::finishedUnplugging() const
{
    return m_options.unplugAfter > 0 && m_replies >= m_options.unplugAfter && m_dueReplies.empty() &&
           m_toTool.isEmpty();
}

bool SimServer::waitMs(int64_t ms)
{
    const int64_t end = monotonicNs() + ms * kNsPerMs;
    while (!stopRequested) {
        const int64_t left = end - monotonicNs();
        if (left <= 0)
            return true;
        const timespec timeout{static_cast<time_t>(left / 1000000000), static_cast<long>(left % 1000000000)};
        ppoll(nullptr, 0, &timeout, &m_waitMask);
    }
    return false;
}
