/*
 * Schedules requests over a serial leg that carries one at a time, using only the times passed in.
 * Submit queues a request; Advance moves the front one to the leg through Forward, which works out
 * the whole exchange at once, and the finished response then waits in current until its time.
 * NextEventAt tells the caller when to call Advance again.
 */
#include "ModbusGateway.h"

#include "AdapterHandOver.h"
#include "Module1.h"

#include <algorithm>

MbapAdu TargetFailedResponse(const MbapAdu& request)
{
    MbapAdu response;
    response.transaction = request.transaction;
    response.unit = request.unit;
    // An empty PDU has no function code, so 0 is used and the response carries 0x80.
    const char function = request.pdu.isEmpty() ? char(0) : request.pdu[0];
    response.pdu.append(char(function | char(0x80))).append(char(kGatewayTargetFailed));
    return response;
}

void ModbusGateway::Submit(const MbapAdu& request, int64_t nowNs) { waiting.push_back({request, nowNs}); }

std::vector<QByteArray> ModbusGateway::Advance(int64_t nowNs, const LegModules& modules)
{
    std::vector<QByteArray> due;
    for (;;) {
        if (current && current->atNs <= nowNs) {
            due.push_back(current->bytes);
            // The leg is free from the response's own time, not from nowNs, so a late call to
            // Advance does not shift the requests behind it.
            legFreeAt = current->atNs;
            current.reset();
            continue;
        }
        if (!current && !waiting.empty()) {
            // A queued request goes on the leg as soon as the one before is answered.
            const int64_t start = std::max(waiting.front().arrivedNs, legFreeAt);
            if (start > nowNs)
                break;
            current = Forward(waiting.front().request, start, modules);
            waiting.pop_front();
            continue;
        }
        break;
    }
    return due;
}

std::optional<int64_t> ModbusGateway::NextEventAt() const
{
    if (current)
        return current->atNs;
    if (!waiting.empty())
        return std::max(waiting.front().arrivedNs, legFreeAt);
    return std::nullopt;
}

void ModbusGateway::Clear()
{
    waiting.clear();
    current.reset();
    // The lowest value lets the next request start at its arrival time, as std::max then picks
    // that.
    legFreeAt = INT64_MIN;
}

ModbusGateway::Response ModbusGateway::Forward(const MbapAdu& request, int64_t startNs, const LegModules& modules) const
{
    QByteArray frame;
    frame.append(char(request.unit)).append(request.pdu);
    frame = WithCRC(frame);
    // An 8-byte frame at 1 ms a character with 3.5 ms of silence is sent after 8 ms and seen after
    // 11.5 ms. The reply wait counts from the 8 ms, so the silence is part of it.
    const int64_t sentNs = timing.paced ? startNs + frame.size() * timing.characterNs : startNs;
    const int64_t seenNs = timing.paced ? sentNs + timing.silenceNs : sentNs;
    const int64_t giveUpNs = sentNs + timing.replyWaitNs;
    if (const auto reply = modules(frame, seenNs)) {
        const QByteArray& bytes = reply->bytes;
        const int64_t inNs = ReplyInAt(*reply);
        // A reply with a bad CRC or from another station is no reply; one after
        // the wait is dropped.
        const bool good = bytes.size() >= 4 && CheckCRC(bytes, static_cast<int16_t>(bytes.size())) &&
                          uint8_t(bytes[0]) == request.unit;
        if (good && inNs <= giveUpNs) {
            MbapAdu response;
            response.transaction = request.transaction;
            response.unit = request.unit;
            // Leaves out the station byte in front and the two CRC bytes at the end.
            response.pdu = bytes.mid(1, bytes.size() - 3);
            return {std::max(inNs, startNs), EncodeMbap(response)};
        }
    }
    // Silence, a damaged reply and a late one all end here, and each keeps the leg busy for the
    // full wait.
    return {giveUpNs, EncodeMbap(TargetFailedResponse(request))};
}

int64_t ModbusGateway::ReplyInAt(const LegReply& reply) const
{
    if (!timing.paced || reply.bytes.isEmpty())
        return reply.startNs;
    const int64_t lastByteNs = reply.startNs + reply.bytes.size() * reply.characterNs;
    if (!timing.handOverLatencyNs)
        return lastByteNs;
    AdapterHandOver handOver(*timing.handOverLatencyNs);
    for (qsizetype i = 0; i < reply.bytes.size(); ++i)
        handOver.Receive(reply.bytes[i], reply.startNs + (i + 1) * reply.characterNs);
    // Drains the hand-overs in turn; the time of the last one is when the reply is complete.
    int64_t lastPacketNs = lastByteNs;
    while (const auto at = handOver.NextHandOverAt()) {
        lastPacketNs = *at;
        handOver.Take(*at);
    }
    return lastPacketNs;
}
