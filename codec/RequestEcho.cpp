/*
 * Tells a line's echo from the module's reply by comparing received bytes with the request.
 * BytesBeyondEcho and MayBeEcho judge bytes still arriving; SplitEcho divides a frame, and
 * EchoShown draws from that split what the line does.
 */
#include "RequestEcho.h"

#include "RtuFrame.h"

qsizetype BytesBeyondEcho(const QByteArray& request, const QByteArray& received)
{
    if (!request.isEmpty() && received.startsWith(request))
        return received.size() - request.size();
    return received.size();
}

bool MayBeEcho(const QByteArray& request, const QByteArray& received)
{
    return !received.isEmpty() && received.size() < request.size() && request.startsWith(received);
}

EchoedFrame SplitEcho(const QByteArray& request, const QByteArray& frame, std::optional<bool> lineEchoes)
{
    if (request.isEmpty() || !frame.startsWith(request))
        return {frame, false};
    // An 8-byte request followed by a 7-byte reply makes 15 bytes, of which the last 7 remain.
    if (frame.size() > request.size())
        return {frame.mid(request.size()), true};
    // One copy alone: a write's may be its reply.
    const bool singleWrite = request.size() > 1 && static_cast<uint8_t>(request[1]) == ModbusFunction::WriteSingle;
    // An empty lineEchoes also differs from true, so an unknown line keeps the copy as its reply.
    if (singleWrite && lineEchoes != true)
        return {frame, false};
    return {std::nullopt, true};
}

std::optional<bool> EchoShown(const QByteArray& request, const EchoedFrame& split, bool replyPassed)
{
    // Settled before replyPassed, as an echo alone has no reply to test.
    if (!split.reply)
        return true;
    if (!replyPassed)
        return std::nullopt;
    if (split.echoed)
        return true;
    const bool read = request.size() > 1 && static_cast<uint8_t>(request[1]) == ModbusFunction::ReadHolding;
    if (read && CheckReply(request, *split.reply).ok())
        return false;
    return std::nullopt;
}
