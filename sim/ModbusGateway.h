#pragma once
// A Modbus TCP to RTU gateway in front of the modules' line. It takes one request
// at a time onto its serial leg (unit id = station, the PDU, a CRC), waits for
// the reply up to its reply wait and answers the client with the reply's PDU
// under the request's transaction id, or with exception 0x0B (gateway target
// device failed to respond) once the wait has run out. Requests that arrive
// while one is on the leg queue up in order. Time is passed in (monotonic
// nanoseconds), so this is plain arithmetic.

#include "MbapFramer.h"

#include <QByteArray>
#include <cstdint>
#include <deque>
#include <functional>
#include <optional>
#include <vector>

inline constexpr uint8_t kGatewayTargetFailed = 0x0B;

struct GatewayTiming
{
    // The serial leg takes its wire time: each byte its character time, and a
    // request reaches the modules after the frame gap behind its last byte.
    bool paced = false;
    int64_t characterNs = 0; // the gateway's own line
    int64_t silenceNs = 0;
    // Received bytes come to the gateway in packets, as from a USB adapter.
    std::optional<int64_t> handOverLatencyNs;
    // From the request's last byte on the leg to the end of the reply.
    int64_t replyWaitNs = 0;
};

// What the modules send back on the leg, its first byte starting at startNs.
struct LegReply
{
    QByteArray bytes;
    int64_t startNs = 0;
    int64_t characterNs = 0;
};
// The modules take a frame that reached them at seenNs; none: nobody answers.
using LegModules = std::function<std::optional<LegReply>(const QByteArray& frame, int64_t seenNs)>;

// The exception response a gateway gives for a request no module answered.
MbapAdu TargetFailedResponse(const MbapAdu& request);

class ModbusGateway
{
public:
    explicit ModbusGateway(const GatewayTiming& timing) : timing(timing) {}

    void Submit(const MbapAdu& request, int64_t nowNs);
    // Puts the requests whose turn has come on the leg and returns the responses
    // (whole ADUs) due by nowNs, oldest first.
    std::vector<QByteArray> Advance(int64_t nowNs, const LegModules& modules);
    // When Advance has something to do next; none while idle.
    std::optional<int64_t> NextEventAt() const;
    // Requests taken and not yet answered.
    qsizetype Outstanding() const { return qsizetype(waiting.size()) + (current ? 1 : 0); }
    // The client has gone: its requests are forgotten and the leg is free.
    void Clear();

private:
    struct Waiting
    {
        MbapAdu request;
        int64_t arrivedNs;
    };
    struct Response
    {
        int64_t atNs;
        QByteArray bytes;
    };
    Response Forward(const MbapAdu& request, int64_t startNs, const LegModules& modules) const;
    // When the gateway has the reply's last byte.
    int64_t ReplyInAt(const LegReply& reply) const;

    GatewayTiming timing;
    std::deque<Waiting> waiting;
    std::optional<Response> current;
    int64_t legFreeAt = INT64_MIN;
};
