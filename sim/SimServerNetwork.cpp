// The virtual module's network lines: the line's bytes over a TCP connection, as
// from a serial device server, or Modbus TCP through a gateway in front of the line.
#include "SimServer.h"

#include <cstdio>

namespace {

constexpr int64_t kNsPerMs = 1000000;

} // namespace

// Listening comes first: when it fails, the message from Listen stands in error and the gateway is
// left untouched. Plain TCP needs nothing more, while Modbus TCP gives the gateway the timing of
// the line behind it.
bool SimServer::SetUpNetwork(std::string& error)
{
    if (!network.Listen(options.listen.host, options.listen.port, error))
        return false;
    if (options.transport == SimTransport::ModbusTcp) {
        const CharacterTiming timing = TimingOf(options.line);
        GatewayTiming legTiming;
        legTiming.paced = options.paced;
        legTiming.characterNs = timing.characterNs;
        legTiming.silenceNs = timing.silenceNs;
        // With no latency given, the field keeps GatewayTiming's own default. A latency of 16 ms
        // becomes 16 * 1000000 = 16000000 ns.
        if (options.usbLatencyMs)
            legTiming.handOverLatencyNs = *options.usbLatencyMs * kNsPerMs;
        legTiming.replyWaitNs = options.gatewayWaitMs * kNsPerMs;
        gateway = ModbusGateway(legTiming);
    }
    return true;
}

std::string SimServer::NetworkUrl() const
{
    return (options.transport == SimTransport::ModbusTcp ? "modbus-tcp://" : "tcp://") + network.Address();
}

std::optional<ObservedLine> SimServer::ObserveTool() const
{
    if (!IsNetwork())
        return line->Observe();
    ObservedLine fixed;
    fixed.baud = options.line.baud;
    fixed.parityEnabled = options.line.parity != Parity::None;
    fixed.parityOdd = options.line.parity == Parity::Odd;
    fixed.twoStopBits = options.line.stopBits != StopBits::One;
    return fixed;
}

std::optional<QByteArray> SimServer::ReadFromTool(bool& handled)
{
    handled = false;
    if (!IsNetwork()) {
        QByteArray bytes = line->ReadAvailable();
        handled = !bytes.isEmpty();
        return handled ? std::optional(bytes) : std::nullopt;
    }
    QByteArray bytes;
    switch (network.Service(bytes)) {
    case TcpLine::Event::Nothing: return std::nullopt;
    case TcpLine::Event::Connected:
    case TcpLine::Event::Dropped:
        ForgetConnection();
        handled = true;
        return std::nullopt;
    case TcpLine::Event::Received: handled = true; return bytes;
    }
    return std::nullopt;
}

void SimServer::WriteToTool(const QByteArray& bytes)
{
    if (IsNetwork())
        network.Write(bytes);
    else
        line->Write(bytes);
}

void SimServer::ForgetConnection()
{
    // A request cut off by the client's going is dropped with its half.
    framer.Flush();
    silenceFramer = SilenceFramer();
    wire = LinePacer();
    toTool = AdapterHandOver(options.usbLatencyMs.value_or(0) * kNsPerMs);
    dueReplies.clear();
    frameLine.reset();
    mbap.Clear();
    gateway.Clear();
}

void SimServer::TakeAdus(const QByteArray& bytes, int64_t nowNs)
{
    mbap.Append(bytes);
    // One read may hold several requests or end inside one: each whole request is submitted, and a
    // partial one waits in mbap for more bytes.
    while (const auto adu = mbap.Take())
        gateway.Submit(*adu, nowNs);
    // The length tells where the next header starts, so after a bad one the stream can't be
    // followed any further. DropClient leaves no client for Service to report as Dropped, so the
    // state has to be cleared here, including requests submitted just above.
    if (mbap.IsBroken()) {
        std::fprintf(stderr, "zrv7716-sim: a Modbus TCP header with a length no request has: connection closed\n");
        network.DropClient();
        ForgetConnection();
    }
}

void SimServer::AnswerThroughGateway(int64_t nowNs)
{
    if (options.transport != SimTransport::ModbusTcp)
        return;
    // This has a value because Modbus TCP is a network transport, for which ObserveTool returns
    // the fixed settings.
    const ObservedLine legLine = *ObserveTool();
    // Lets the gateway put a frame to the modules; none means silence on the line. It captures
    // legLine by reference, so it may be used only while this method runs.
    const LegModules modules = [&](const QByteArray& frame, int64_t seenNs) -> std::optional<LegReply> {
        LogFrame(frame);
        const auto reply = Answer(frame, legLine, seenNs);
        if (!reply)
            return std::nullopt;
        return LegReply{reply->bytes, reply->dueNs, TimingOf(reply->line).characterNs};
    };
    for (const QByteArray& response : gateway.Advance(nowNs, modules)) {
        // After the last response before unplugging, the gateway answers no more.
        if (options.unplugAfter > 0 && replies >= options.unplugAfter)
            break;
        network.Write(response);
        ++replies;
    }
}
