// The echo split over any bytes: a request (as many bytes as the input's first
// byte says, after it) and what came back for it (the rest). What is taken for
// the reply is the frame or its tail after a whole copy of the request; the
// bytes beyond an echo never exceed those received; a reply that has begun is
// no echo still coming.
#include "RequestEcho.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size == 0)
        return 0;
    const QByteArray input(reinterpret_cast<const char*>(data) + 1, static_cast<qsizetype>(size - 1));
    const QByteArray request = input.first(std::min<qsizetype>(data[0], input.size()));
    const QByteArray back = input.mid(request.size());
    for (const std::optional<bool> known :
         {std::optional<bool>(), std::optional<bool>(false), std::optional<bool>(true)}) {
        const EchoedFrame split = SplitEcho(request, back, known);
        if (!split.echoed) {
            Require(split.reply == back);
        } else {
            Require(!request.isEmpty() && back.startsWith(request));
            Require(split.reply ? *split.reply == back.mid(request.size()) || *split.reply == back
                                : back.size() == request.size());
        }
    }
    for (qsizetype n = 0; n <= back.size(); ++n) {
        const QByteArray received = back.first(n);
        const qsizetype beyond = BytesBeyondEcho(request, received);
        Require(beyond >= 0 && beyond <= received.size());
        Require(!(ReplyBegun(request, received) && MayBeEcho(request, received)));
    }
    return 0;
}
