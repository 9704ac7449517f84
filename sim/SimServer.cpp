#include "SimServer.h"

#include "LineWait.h"
#include "LinkPath.h"
#include "MonotonicClock.h"
#include "Noise.h"
#include "StationList.h"

#include <algorithm>
#include <cstdio>

namespace {

// Gives the tool time to read the last reply: closing the master discards what
// the terminal side has not read yet.
constexpr int64_t kUnplugGraceMs = 200;
// Pause after a hang-up on the master, so a closed line does not spin the loop.
constexpr int64_t kHangupPauseMs = 20;
// How far apart the live values of neighbouring modules on one line drift.
constexpr double kLiveOffsetPerModuleSeconds = 37.0;
constexpr int64_t kNsPerMs = 1000000;

std::vector<BusModule> ModulesOf(const SimOptions& options)
{
    BusModule module;
    module.state.line = options.line;
    if (options.stations.empty()) {
        module.state.station = options.station;
        module.state.hardwareId = options.hardwareId;
        return {module};
    }
    const auto ids = HardwareIds(options.stations, options.idGiven ? std::optional(options.hardwareId) : std::nullopt);
    std::vector<BusModule> modules;
    for (size_t i = 0; i < options.stations.size(); ++i) {
        module.state.station = options.stations[i];
        module.state.hardwareId = ids[i];
        module.liveOffsetSeconds = kLiveOffsetPerModuleSeconds * static_cast<double>(i);
        modules.push_back(module);
    }
    return modules;
}

std::string StationsText(const ModuleBus& bus)
{
    std::string text = bus.Modules().size() > 1 ? "stations " : "station ";
    // Appended piece by piece: GCC 12 at -O3 takes a C string joined to a
    // temporary std::string for an overlapping copy (-Wrestrict).
    for (const BusModule& module : bus.Modules()) {
        if (&module != &bus.Modules().front())
            text += ',';
        text += std::to_string(module.state.station);
    }
    return text;
}

void Earliest(std::optional<int64_t>& deadline, std::optional<int64_t> candidate)
{
    if (candidate && (!deadline || *candidate < *deadline))
        deadline = candidate;
}

} // namespace

SimServer::SimServer(const SimOptions& options)
    : options(options), bus(ModulesOf(options)),
      framer(FrameGapMs(options.line), IsNetwork() ? RequestFramer::Source::Stream : RequestFramer::Source::Line),
      toTool(options.usbLatencyMs.value_or(0) * kNsPerMs), random(std::random_device{}())
{}

int SimServer::Run()
{
    if (!SetUp())
        return 1;
    startNs = MonotonicNs();
    Serve();
    if (line) {
        RemoveLink(linkPath, line->TerminalPath());
        line->Close();
    }
    network.Close();
    if (log)
        std::fclose(log);
    return 0;
}

bool SimServer::SetUp()
{
    std::string error;
    if (IsNetwork()) {
        if (!SetUpNetwork(error)) {
            std::fprintf(stderr, "zrv7716-sim: %s\n", error.c_str());
            return false;
        }
    } else {
        linkPath = options.linkPath;
        if ((linkPath.empty() && !PrepareDefaultLinkPath(linkPath, error)) || !(line = PtyLine::Open(error)) ||
            !InstallLink(line->TerminalPath(), linkPath, error)) {
            std::fprintf(stderr, "zrv7716-sim: %s\n", error.c_str());
            return false;
        }
    }
    if (!options.logPath.empty() && !(log = std::fopen(options.logPath.c_str(), "a"))) {
        std::fprintf(stderr, "zrv7716-sim: cannot open the log %s\n", options.logPath.c_str());
        return false;
    }
    // The first line says where the module is reached: tests and scripts read it.
    std::printf("%s\n", IsNetwork() ? NetworkUrl().c_str() : linkPath.c_str());
    std::fflush(stdout);
    std::string pacing;
    if (options.paced)
        pacing = options.usbLatencyMs ? ", paced, USB hand-over " + std::to_string(*options.usbLatencyMs) + " ms"
                                      : ", paced";
    if (options.echo)
        pacing += ", echo";
    if (options.transport == SimTransport::ModbusTcp)
        pacing += ", gateway wait " + std::to_string(options.gatewayWaitMs) + " ms";
    const std::string where = IsNetwork() ? NetworkUrl() + ", line" : linkPath + " -> " + line->TerminalPath() + ",";
    std::fprintf(stderr, "zrv7716-sim: %s %u bit/s, %s%s\n", where.c_str(), options.line.baud,
                 StationsText(bus).c_str(), pacing.c_str());
    return true;
}

std::optional<int64_t> SimServer::NextDeadlineNs() const
{
    std::optional<int64_t> deadline;
    // The framer counts in whole milliseconds: wake just after its gap has passed.
    if (const auto gapEnd = framer.GapEndsAt())
        Earliest(deadline, (*gapEnd + 1) * kNsPerMs);
    Earliest(deadline, silenceFramer.FrameEndsAt());
    if (options.paced && wire.BusyUntil() > MonotonicNs())
        Earliest(deadline, wire.BusyUntil());
    Earliest(deadline, toTool.NextHandOverAt());
    if (!dueReplies.empty())
        Earliest(deadline, dueReplies.front().dueNs);
    Earliest(deadline, gateway.NextEventAt());
    return deadline;
}

void SimServer::Serve()
{
    while (!StopRequested()) {
        // While the wire is still busy with earlier bytes, the tool's next bytes wait
        // in the terminal, as in an adapter's transmit buffer.
        const bool wireFree = !options.paced || wire.BusyUntil() <= MonotonicNs();
        const LineWake woken = WaitForLine(ActiveLine(), wireFree, NextDeadlineNs());
        if (woken == LineWake::Failed)
            return;
        // A pty's hang-up or EIO leaves nothing to read; pause rather than spin on
        // it. A socket's hang-up or error is read: that is how a client leaves.
        const bool readable = woken == LineWake::Bytes || (IsNetwork() && woken == LineWake::Other);
        if (woken != LineWake::Deadline && !(readable && Receive(MonotonicNs())) && !WaitMs(kHangupPauseMs))
            return;
        const int64_t now = MonotonicNs();
        TakeFrames(now);
        SendDueReplies(now);
        HandOver(now);
        AnswerThroughGateway(now);
        if (FinishedUnplugging()) {
            WaitMs(kUnplugGraceMs);
            return;
        }
    }
}

bool SimServer::Receive(int64_t nowNs)
{
    bool handled = false;
    const auto read = ReadFromTool(handled);
    if (!read)
        return handled;
    const QByteArray& bytes = *read;
    if (options.transport == SimTransport::ModbusTcp) {
        TakeAdus(bytes, nowNs);
        return true;
    }
    const auto seen = ObserveTool();
    if (!options.paced) {
        // Bytes sent at other settings belong to another frame.
        if (!framer.IsEmpty() && seen != frameLine)
            Process(framer.Flush(), frameLine, nowNs);
        if (framer.IsEmpty())
            frameLine = seen;
        framer.Append(bytes, nowNs / kNsPerMs);
        return true;
    }
    if (!silenceFramer.IsEmpty() && seen != frameLine) {
        TakeFrames(nowNs);
        if (!silenceFramer.IsEmpty())
            Process(silenceFramer.Flush(), frameLine, nowNs);
    }
    if (silenceFramer.IsEmpty())
        frameLine = seen;
    // The bytes take their time on the wire at the settings the tool sends at.
    const CharacterTiming timing = TimingOf(seen ? bus.LineAsSeen(*seen) : options.line);
    const std::vector<int64_t> ends = wire.Send(bytes.size(), nowNs, timing.characterNs);
    silenceFramer.Arrive(bytes, ends.front() - timing.characterNs, timing);
    if (options.echo)
        for (qsizetype i = 0; i < bytes.size(); ++i)
            toTool.Receive(bytes[i], ends[size_t(i)]);
    return true;
}

void SimServer::TakeFrames(int64_t nowNs)
{
    while (!StopRequested()) {
        const auto frame = options.paced ? silenceFramer.Take(nowNs) : framer.Take(nowNs / kNsPerMs);
        if (!frame)
            return;
        Process(*frame, frameLine, nowNs);
    }
}

void SimServer::LogFrame(const QByteArray& frame)
{
    if (!log)
        return;
    const std::string hex = frame.toHex(' ').toUpper().toStdString();
    std::fprintf(log, "%s\n", hex.c_str());
    std::fflush(log);
}

void SimServer::ReadBathFile()
{
    if (options.bathFile.empty())
        return;
    std::FILE* file = std::fopen(options.bathFile.c_str(), "r");
    if (!file)
        return;
    char text[64] = {};
    const size_t got = std::fread(text, 1, sizeof text - 1, file);
    std::fclose(file);
    if (const auto celsius = ParseBathText(std::string(text, got)))
        options.live.fixedCelsius = celsius;
}

void SimServer::Process(const QByteArray& frame, const std::optional<ObservedLine>& seen, int64_t nowNs)
{
    LogFrame(frame);
    if (!seen)
        return;
    // After the last reply before unplugging, the module takes no more requests.
    if (options.unplugAfter > 0 && replies + qsizetype(dueReplies.size()) >= options.unplugAfter)
        return;
    if (auto reply = Answer(frame, *seen, nowNs))
        dueReplies.push_back(std::move(*reply));
}

std::optional<SimServer::DueReply> SimServer::Answer(const QByteArray& frame, const ObservedLine& seen, int64_t nowNs)
{
    if (options.silent)
        return std::nullopt;
    const double seconds = static_cast<double>(nowNs - startNs) / 1e9;
    ReadBathFile();
    const BusAnswer answer = bus.Answer(frame, seen, seconds, options.live);
    for (const LineChange& change : answer.lineChanges) {
        const std::string who = bus.Modules().size() > 1 ? "station " + std::to_string(change.station) + " " : "";
        std::fprintf(stderr, "zrv7716-sim: %snow at %u bit/s, parity code %u, stop code %u\n", who.c_str(),
                     change.line.baud, unsigned(change.line.parity), unsigned(change.line.stopBits));
    }
    if (!answer.lineChanges.empty())
        framer.SetGapMs(FrameGapMs(bus.Modules().front().state.line));
    if (answer.reply.isEmpty())
        return std::nullopt;
    const QByteArray reply = options.garbage ? NoiseFrame(answer.reply.size(), random) : answer.reply;
    return DueReply{nowNs + options.replyDelayMs * kNsPerMs, reply, answer.line};
}

void SimServer::SendDueReplies(int64_t nowNs)
{
    while (!dueReplies.empty() && dueReplies.front().dueNs <= nowNs) {
        const DueReply reply = dueReplies.front();
        dueReplies.pop_front();
        const int64_t characterNs = TimingOf(reply.line).characterNs;
        std::vector<int64_t> times;
        if (options.paced) {
            times = wire.Send(reply.bytes.size(), nowNs, characterNs);
        } else {
            // Without pacing each byte is written as it starts, one character time apart.
            for (qsizetype i = 0; i < reply.bytes.size(); ++i)
                times.push_back(nowNs + i * characterNs);
        }
        for (qsizetype i = 0; i < reply.bytes.size(); ++i)
            toTool.Receive(reply.bytes[i], times[size_t(i)]);
        ++replies;
    }
}

void SimServer::HandOver(int64_t nowNs)
{
    for (const QByteArray& packet : toTool.Take(nowNs))
        WriteToTool(packet);
}

bool SimServer::FinishedUnplugging() const
{
    return options.unplugAfter > 0 && replies >= options.unplugAfter && dueReplies.empty() && toTool.IsEmpty();
}

bool SimServer::WaitMs(int64_t ms)
{
    SleepUntil(MonotonicNs() + ms * kNsPerMs);
    return !StopRequested();
}
