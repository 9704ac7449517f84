// The virtual module's line timing fed arbitrary pieces: each input byte pair is
// a pause (in tenths of a character) and a piece length, read as the tool's
// bytes at that moment. Whatever comes, the wire keeps the bytes in order one
// character apart, the frames hold every byte once, and the adapter hands every
// byte over once, in order, in packets of at most 62, never before they are in.
#include "AdapterHandOver.h"
#include "LinePacer.h"

#include <QByteArray>
#include <cstdlib>
#include <vector>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2)
        return 0;
    const CharacterTiming timing{1000 + data[0] * 100, 3500 + data[1] * 300};
    LinePacer wire;
    SilenceFramer framer(64);
    AdapterHandOver adapter(data[0] % 4 == 0 ? 0 : int64_t(data[1]) * 500);
    int64_t now = 0;
    int64_t lastEnd = 0;
    char next = 0;
    QByteArray sent;
    QByteArray framed;
    QByteArray handed;
    std::vector<int64_t> inAt; // when each byte sent is in the adapter
    const auto collect = [&](int64_t at) {
        while (const auto frame = framer.Take(at))
            framed += *frame;
        for (const QByteArray& packet : adapter.Take(at)) {
            if (packet.isEmpty() || packet.size() > AdapterHandOver::kPacketBytes)
                std::abort();
            for (qsizetype k = 0; k < packet.size(); ++k)
                if (inAt[size_t(handed.size() + k)] > at)
                    std::abort(); // handed over before it was in
            handed += packet;
        }
    };
    for (size_t i = 2; i + 1 < size; i += 2) {
        now += data[i] * timing.characterNs / 10;
        QByteArray piece;
        for (int n = 0; n < data[i + 1] % 40; ++n)
            piece.append(next++);
        if (piece.isEmpty())
            continue;
        const auto ends = wire.Send(piece.size(), now, timing.characterNs);
        for (size_t b = 0; b < ends.size(); ++b) {
            if (ends[b] < lastEnd + timing.characterNs || ends[b] < now + timing.characterNs)
                std::abort();
            lastEnd = ends[b];
            inAt.push_back(ends[b]);
            adapter.Receive(piece[qsizetype(b)], ends[b]);
        }
        framer.Arrive(piece, ends.front() - timing.characterNs, timing);
        sent += piece;
        collect(now);
    }
    collect(lastEnd + timing.silenceNs + int64_t(data[1]) * 500 + 1);
    if (framed != sent || handed != sent || !framer.IsEmpty() || !adapter.IsEmpty())
        std::abort();
    return 0;
}
