/*
 * Separates the echo of a request from the reply behind it by comparing leading bytes alone.
 */
#include "RequestEcho.h"

#include "RtuFrame.h"

qsizetype EchoBytes(const QByteArray& request, const QByteArray& received)
{
    if (request.isEmpty())
        return 0;
    // A partial echo counts too: 3 matching bytes of an 8-byte request give 3, one differing byte
    // gives 0.
    if (received.size() < request.size())
        return request.startsWith(received) ? received.size() : 0;
    return received.startsWith(request) ? request.size() : 0;
}

EchoedFrame SplitEcho(const QByteArray& request, const QByteArray& frame, std::optional<bool> lineEchoes)
{
    if (request.isEmpty() || !frame.startsWith(request))
        return {frame, false};
    if (frame.size() > request.size())
        return {frame.mid(request.size()), true};
    // One copy alone: a write's may be its reply.
    const bool singleWrite = request.size() > 1 && static_cast<uint8_t>(request[1]) == ModbusFunction::WriteSingle;
    // With nullopt, echoing not yet known, the copy is still kept as the reply.
    if (singleWrite && lineEchoes != true)
        return {frame, false};
    return {std::nullopt, true};
}
