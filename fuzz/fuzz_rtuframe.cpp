// The frame layer over any bytes: the reply check against each kind of request,
// and the reply and request lengths from every beginning. A reply the check
// passes must be whole, intact and the request's; a length, once known, must
// not change as more bytes come.
#include "Module1.h"
#include "RtuFrame.h"

#include <cstdint>
#include <cstdlib>

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

uint16_t WordAt(const QByteArray& b, qsizetype i)
{
    return static_cast<uint16_t>(static_cast<uint8_t>(b[i]) << 8 | static_cast<uint8_t>(b[i + 1]));
}

void CheckAgainst(const QByteArray& request, const QByteArray& reply)
{
    const ReplyCheck check = CheckReply(request, reply);
    if (check.verdict == ReplyVerdict::Ok || check.verdict == ReplyVerdict::Exception) {
        Require(CheckCRC(reply, static_cast<int16_t>(reply.size())));
        Require(reply[0] == request[0]);
        Require(ReplyLength(reply) == reply.size());
        Require(
            ExpectedReplyLength(request, reply.first(2)) ==
            (check.verdict == ReplyVerdict::Exception ? kExceptionReplyLength : ExpectedReplyLength(request, reply)));
    }
    if (check.verdict == ReplyVerdict::Exception)
        Require(reply.size() == kExceptionReplyLength && check.exceptionCode == static_cast<uint8_t>(reply[2]));
    if (check.verdict == ReplyVerdict::Ok) {
        Require(reply[1] == request[1]);
        if (static_cast<uint8_t>(request[1]) == ModbusFunction::ReadHolding)
            Require(ReplyRegisters(reply).size() == WordAt(request, 4));
        else
            Require(reply.first(6) == request.first(6));
    }
}

void LengthsHold(const QByteArray& bytes)
{
    std::optional<qsizetype> reply, request;
    for (qsizetype n = 0; n <= std::min<qsizetype>(bytes.size(), 8); ++n) {
        const QByteArray start = bytes.first(n);
        const std::optional<qsizetype> r = ReplyLength(start);
        if (reply)
            Require(r == reply);
        reply = r;
        if (r)
            Require(*r >= kExceptionReplyLength && *r <= 260);
        const std::optional<qsizetype> q = RequestLength(start);
        if (request)
            Require(q == request);
        request = q;
        if (q)
            Require(*q >= 8 && *q <= 264);
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), static_cast<qsizetype>(size));
    LengthsHold(bytes);
    const uint8_t station = bytes.isEmpty() ? 1 : static_cast<uint8_t>(bytes[0]);
    const uint16_t count = bytes.size() < 3 ? 1 : static_cast<uint16_t>(static_cast<uint8_t>(bytes[2]) / 2 % 126);
    const QList<QByteArray> requests = {
        ReadRequest(station, 0x28, count),
        ReadRequest(station, 0x28, 1),
        WriteSingleRequest(station, 0x01F4, bytes.size() < 6 ? 0 : WordAt(bytes, 4)),
        WriteMultipleRequest(station, 0x01F4, {0, 0}),
    };
    for (const QByteArray& request : requests) {
        CheckAgainst(request, bytes);
        // The same bytes made into an intact frame reach the deeper checks.
        if (!bytes.isEmpty() && bytes.size() < 256)
            CheckAgainst(request, WithCRC(bytes));
    }
    return 0;
}
