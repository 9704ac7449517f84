#pragma once
// How a USB serial adapter passes the bytes it has received to the computer: in
// one packet once 62 bytes are waiting, or a latency after the first waiting byte
// came in, whichever comes first. A latency of 0 passes each byte on as it comes.
// Times are passed in (monotonic nanoseconds), so this is plain arithmetic.

#include <QByteArray>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

class AdapterHandOver
{
public:
    static constexpr qsizetype kPacketBytes = 62;

    explicit AdapterHandOver(int64_t latencyNs = 0) : latencyNs(latencyNs) {}

    // A byte the adapter has in full at ns. Bytes come in the order of their times.
    void Receive(char byte, int64_t ns);
    // When the next packet goes to the computer; none while nothing is waiting.
    std::optional<int64_t> NextHandOverAt() const;
    // The packets handed over by nowNs, oldest first.
    std::vector<QByteArray> Take(int64_t nowNs);
    bool IsEmpty() const { return waiting.empty(); }

private:
    struct Waiting
    {
        int64_t ns;
        char byte;
    };
    std::deque<Waiting> waiting;
    int64_t latencyNs;
};
