// RtuMaster's reply path on a scripted line the input drives: for each request
// the input gives chunks of bytes at delays (any split, noise, the right reply,
// late replies for the next request), a hang-up, or silence, each request with the
// whole time-out or as one station of a sweep. Whatever comes, a transaction ends
// on the line's own clock without spinning, an Ok reply is the request's own (the
// echo learnt or not), and a hung-up line is reported as gone.
#include "Module1.h"
#include "RtuMaster.h"
#include "ScriptedRtuWire.h"

#include <cstdint>
#include <cstdlib>
#include <vector>

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

using Chunks = std::vector<ScriptedRtuWire::Chunk>;

// The reply the module would give to a request: a read's registers, a write's echo.
QByteArray RightReply(const QByteArray& request)
{
    if (static_cast<uint8_t>(request[1]) == ModbusFunction::ReadHolding) {
        const int count = static_cast<uint8_t>(request[5]);
        QByteArray body = request.first(2);
        body.append(static_cast<char>(2 * count));
        body.append(QByteArray(2 * count, '\x42'));
        return WithCRC(body);
    }
    return WithCRC(request.first(6));
}

class Reader
{
public:
    explicit Reader(const QByteArray& bytes) : bytes(bytes) {}
    bool AtEnd() const { return at >= bytes.size(); }
    uint8_t Next() { return AtEnd() ? 0 : static_cast<uint8_t>(bytes[at++]); }
    QByteArray Take(qsizetype n)
    {
        const QByteArray part = bytes.mid(at, n);
        at += part.size();
        return part;
    }

private:
    const QByteArray& bytes;
    qsizetype at = 0;
};

// One request's script: chunks until an end mark (op 5) or the input's end.
struct Step
{
    int kind;           // the request: 0 read one, 1 read two, 2 write one, 3 write two
    bool sweep = false; // as one station of several
    std::vector<std::pair<int, std::pair<int64_t, QByteArray>>> parts; // op, delay, bytes
};

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray input(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    Reader in(input);
    const uint8_t flags = in.Next();
    RtuLine line;
    line.device = QStringLiteral("fuzz");
    line.baud = (flags & 0x04) ? 115200 : 9600;
    line.echo = flags & 0x01;
    line.retries = (flags >> 1) & 0x01;
    line.timeoutMs = 50 + 100 * ((flags >> 3) & 0x03);
    line.turnaroundMs = (flags & 0x20) ? 5 : 0;

    std::vector<Step> steps;
    while (!in.AtEnd() && steps.size() < 8) {
        const uint8_t head = in.Next();
        Step step{head % 4, (head & 0x04) != 0, {}};
        while (!in.AtEnd()) {
            const int op = in.Next() % 8;
            if (op == 5)
                break;
            const int64_t delayUs = int64_t(in.Next()) * 400; // up to about 100 ms
            if (op == 6 || op == 7) {
                step.parts.push_back({op, {delayUs, {}}});
                continue;
            }
            step.parts.push_back({op, {delayUs, in.Take(in.Next() % 48)}});
        }
        steps.push_back(step);
    }

    // Each try of a step is answered by the step's script.
    int stepIndex = 0;
    auto script = [&](int, const QByteArray& request) {
        Chunks chunks;
        if (stepIndex >= int(steps.size()))
            return chunks;
        // An adapter's echo: whole, missing (bit 6) or damaged in its last byte (bit 7).
        if (line.echo && !(flags & 0x40)) {
            QByteArray echo = request;
            if (flags & 0x80)
                echo.back() = static_cast<char>(echo.back() ^ 0x01);
            chunks.push_back({0, echo, false});
        }
        for (const auto& [op, part] : steps[size_t(stepIndex)].parts) {
            if (op == 6)
                chunks.push_back({part.first, {}, true});
            else if (op == 7)
                chunks.push_back({part.first, RightReply(request), false});
            else
                chunks.push_back({part.first, part.second, false});
        }
        return chunks;
    };
    auto owned = std::make_unique<ScriptedRtuWire>(script);
    ScriptedRtuWire* wire = owned.get();
    RtuMaster master;
    Require(master.Attach(std::move(owned), line).ok());
    master.SetFrameObserver([](const RtuFrameEvent& e) { Require(!e.bytes.isEmpty() && (!e.sent || !e.dropped)); });

    for (stepIndex = 0; stepIndex < int(steps.size()); ++stepIndex) {
        QByteArray request;
        switch (steps[size_t(stepIndex)].kind) {
        case 0: request = ReadRequest(1, 0x28, 1); break;
        case 1: request = ReadRequest(1, 0x28, 2); break;
        case 2: request = WriteSingleRequest(1, 0x01F4, 0x0014); break;
        default: request = WriteMultipleRequest(1, 0x01F4, {1, 2}); break;
        }
        const int waitsBefore = wire->waits;
        const int64_t startUs = wire->NowUs();
        const RtuPatience patience = steps[size_t(stepIndex)].sweep ? RtuPatience::Sweep : RtuPatience::Full;
        const RtuReply reply = master.Transact(request, patience);
        // Every try ends within its wait, the listen-out after a time-out and the look for a
        // reply that follows one taken (as long as an earlier unanswered request lags, at
        // most a few seconds); a loop that spins makes thousands of waits.
        Require(wire->waits - waitsBefore < 400);
        const int64_t perTryUs = 3 * int64_t(master.LongestWaitMs() + 300) * 1000 + 3500 * 1000;
        Require(wire->NowUs() - startUs < int64_t(line.retries + 1) * perTryUs);
        Require(master.ReplyWaitMs() >= line.timeoutMs);
        Require(reply.attempts >= 1 && reply.attempts <= line.retries + 1);
        Require(!RtuOutcomeText(reply).isEmpty());
        if (reply.ok()) {
            // An intact answer: the request's own, or a single write's naming its register with another value.
            const ReplyCheck check = CheckReply(WithCRC(request), reply.frame);
            Require(check.ok() || (check.verdict == ReplyVerdict::WrongEcho &&
                                   static_cast<uint8_t>(request[1]) == ModbusFunction::WriteSingle &&
                                   reply.frame.first(4) == request.first(4)));
            Require(reply.verdict == check.verdict);
        }
        if (reply.outcome == RequestOutcome::LineGone)
            Require(reply.hungUp);
        if (reply.hungUp)
            break;
    }
    return 0;
}
