/*
 * Computes when bytes leave a serial wire and where silences split them into frames, from times
 * the caller passes in.
 */
#include "LinePacer.h"

#include "LineTiming.h"

#include <algorithm>
#include <climits>
#include <cmath>

CharacterTiming TimingOf(const LineSettings& line)
{
    const LineShape shape{static_cast<int>(std::min<uint32_t>(line.baud, INT_MAX)), line.parity != Parity::None,
                          line.stopBits};
    CharacterTiming timing;
    timing.characterNs = static_cast<int64_t>(std::llround(SecondsPerCharacter(line) * 1e9));
    timing.silenceNs = FrameSilenceUs(shape) * 1000;
    return timing;
}

std::vector<int64_t> LinePacer::Send(qsizetype count, int64_t nowNs, int64_t characterNs)
{
    std::vector<int64_t> ends;
    ends.reserve(static_cast<size_t>(std::max<qsizetype>(count, 0)));
    // With the wire free, 3 bytes at time 100 and 10 ns each end at 110, 120 and 130; one more
    // sent at 115 ends at 140.
    int64_t start = std::max(nowNs, busyUntil);
    for (qsizetype i = 0; i < count; ++i) {
        start += characterNs;
        ends.push_back(start);
    }
    if (count > 0)
        busyUntil = start;
    return ends;
}

void SilenceFramer::Arrive(const QByteArray& bytes, int64_t firstStartNs, const CharacterTiming& timing)
{
    if (bytes.isEmpty())
        return;
    // Must come before silenceNs is changed below: the old frame is closed by the gap it was
    // gathered under.
    if (!gathering.isEmpty() && firstStartNs - lastByteEnd >= silenceNs)
        closed.push_back({Flush(), lastByteEnd + silenceNs});
    // The gap is fixed by a frame's first bytes; later timings change only the character time.
    if (gathering.isEmpty())
        silenceNs = timing.silenceNs;
    gathering.append(bytes);
    lastByteEnd = firstStartNs + bytes.size() * timing.characterNs;
    if (gathering.size() > maxFrameBytes)
        closed.push_back({Flush(), lastByteEnd});
}

std::optional<QByteArray> SilenceFramer::Take(int64_t nowNs)
{
    if (!closed.empty() && closed.front().endsAt <= nowNs) {
        QByteArray frame = std::move(closed.front().bytes);
        closed.pop_front();
        return frame;
    }
    // The frame being gathered waits until the closed ones are taken, which keeps frames in order
    // of arrival.
    if (closed.empty() && !gathering.isEmpty() && nowNs >= lastByteEnd + silenceNs)
        return Flush();
    return std::nullopt;
}

QByteArray SilenceFramer::Flush()
{
    QByteArray all;
    all.swap(gathering);
    return all;
}

std::optional<int64_t> SilenceFramer::FrameEndsAt() const
{
    if (!closed.empty())
        return closed.front().endsAt;
    if (!gathering.isEmpty())
        return lastByteEnd + silenceNs;
    return std::nullopt;
}
