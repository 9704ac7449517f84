#pragma once
// A two-wire adapter without echo suppression hands back every byte of a request,
// as it goes out, before the module's reply: what comes back then begins with an
// exact copy of the request. These functions take that copy off, so that the
// request cycle looks at the reply alone and a reply's start is told from the
// echo's bytes, and say what a frame shows of the line's echo.
//
// A read's reply never equals its request (their lengths differ), so a copy of a
// read alone is its echo, and the module was silent. A single write's reply is a
// copy of the request itself: one copy alone is its echo on a line known to echo
// and its reply on a line known not to; two copies are the echo and the reply.

#include <QByteArray>
#include <optional>

// The bytes received (since the request went out) beyond an echo of it: all
// of them unless they begin with the whole request. An echo comes back as the
// request goes out, whole by the time a reply could begin.
qsizetype BytesBeyondEcho(const QByteArray& request, const QByteArray& received);
// The bytes received so far are a start of the request: its echo may be coming.
bool MayBeEcho(const QByteArray& request, const QByteArray& received);
// A reply has begun: bytes beyond the echo, and not an echo still coming.
inline bool ReplyBegun(const QByteArray& request, const QByteArray& received)
{
    return BytesBeyondEcho(request, received) > 0 && !MayBeEcho(request, received);
}

struct EchoedFrame
{
    std::optional<QByteArray> reply; // none: the frame was the request's echo alone
    bool echoed = false;             // the frame began with the request's echo
    bool operator==(const EchoedFrame&) const = default;
};

// The reply in frame, one frame as received for request (CRC included in both),
// once a leading echo is taken off; lineEchoes says what the line is known to do
// (none: not known), which decides a single write's one copy alone (unknown: the
// reply, as on a line without echo).
EchoedFrame SplitEcho(const QByteArray& request, const QByteArray& frame, std::optional<bool> lineEchoes);

// What one frame taken for request, split by SplitEcho, shows of the line: that
// it echoes (its echo alone, or its echo before a reply that passed the length
// and CRC test), that it does not (a clean reply to a read with no echo before
// it), or nothing (a write's one copy, a reply that failed the test).
std::optional<bool> EchoShown(const QByteArray& request, const EchoedFrame& split, bool replyPassed);
