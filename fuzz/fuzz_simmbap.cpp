// The virtual module's Modbus TCP side over arbitrary byte streams: the first
// byte chooses how the stream is cut into reads, the rest is the stream. However
// it is cut, the same ADUs come out; each one encodes back to an ADU that reads
// the same; and the gateway in front of a module answers every one of them once,
// in order, under its transaction id and unit, with its function or that
// function's exception.
#include "MbapFramer.h"
#include "ModbusGateway.h"
#include "ModuleBus.h"

#include <cstdlib>
#include <vector>

namespace {

std::vector<MbapAdu> TakeAll(MbapFramer& framer)
{
    std::vector<MbapAdu> adus;
    while (const auto adu = framer.Take())
        adus.push_back(*adu);
    return adus;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 1)
        return 0;
    const qsizetype longestRead = data[0] % 16 + 1;
    const QByteArray stream(reinterpret_cast<const char*>(data + 1), static_cast<qsizetype>(size - 1));

    MbapFramer whole;
    whole.Append(stream);
    const std::vector<MbapAdu> adus = TakeAll(whole);

    MbapFramer cut;
    std::vector<MbapAdu> cutAdus;
    for (qsizetype at = 0, piece = 1; at < stream.size(); at += piece, piece = piece % longestRead + 1) {
        cut.Append(stream.mid(at, piece));
        for (const MbapAdu& adu : TakeAll(cut))
            cutAdus.push_back(adu);
    }
    if (cutAdus != adus || cut.IsBroken() != whole.IsBroken())
        std::abort();

    for (const MbapAdu& adu : adus) {
        if (adu.pdu.isEmpty() || adu.pdu.size() > kMbapLongestLength - 1)
            std::abort();
        MbapFramer again;
        again.Append(EncodeMbap(adu));
        const auto read = again.Take();
        if (!read || !(*read == adu) || again.Waiting() != 0)
            std::abort();
    }

    BusModule module;
    ModuleBus bus({module});
    const ObservedLine line{module.state.line.baud, false, false, false};
    const LegModules modules = [&](const QByteArray& frame, int64_t seenNs) -> std::optional<LegReply> {
        const BusAnswer answer = bus.Answer(frame, line, double(seenNs) / 1e9, LiveConfig{});
        if (answer.reply.isEmpty())
            return std::nullopt;
        return LegReply{answer.reply, seenNs, 0};
    };
    GatewayTiming timing;
    timing.replyWaitNs = 1000000;
    ModbusGateway gateway(timing);
    for (const MbapAdu& adu : adus)
        gateway.Submit(adu, 0);
    MbapFramer responses;
    for (const QByteArray& response : gateway.Advance(INT64_MAX / 2, modules))
        responses.Append(response);
    const std::vector<MbapAdu> answered = TakeAll(responses);
    if (answered.size() != adus.size() || responses.Waiting() != 0 || gateway.Outstanding() != 0)
        std::abort();
    for (size_t i = 0; i < adus.size(); ++i) {
        const uint8_t function = uint8_t(adus[i].pdu[0]);
        const uint8_t got = uint8_t(answered[i].pdu[0]);
        if (answered[i].transaction != adus[i].transaction || answered[i].unit != adus[i].unit ||
            (got != function && got != (function | 0x80)))
            std::abort();
    }
    return 0;
}
