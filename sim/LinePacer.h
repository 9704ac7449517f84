#pragma once
// Real-line timing for the virtual module, kept apart from the pseudo-terminal so
// that it is plain arithmetic on times passed in (monotonic nanoseconds).
//
// LinePacer: the wire itself. One byte at a time; each takes its character time,
// and a byte sent while the wire is busy waits for the one before it.
// SilenceFramer: the module's receiver. A request ends when the line has been
// silent for the inter-frame gap after its last byte.

#include "LineSettings.h"

#include <QByteArray>
#include <cstdint>
#include <deque>
#include <optional>
#include <vector>

struct CharacterTiming
{
    int64_t characterNs = 0; // one character on the wire
    int64_t silenceNs = 0;   // the gap that ends a frame
    bool operator==(const CharacterTiming&) const = default;
};

// The character time of the line, and the frame gap of the line timing shared with
// the tool's side: 3.5 characters (to the microsecond above), a fixed 1.75 ms
// above 19200 bit/s as Modbus RTU has it.
CharacterTiming TimingOf(const LineSettings& line);

class LinePacer
{
public:
    // When each of count bytes handed to the wire at nowNs has its last bit through.
    std::vector<int64_t> Send(qsizetype count, int64_t nowNs, int64_t characterNs);
    // When the last byte sent so far is through; the wire is free after it.
    int64_t BusyUntil() const { return busyUntil; }

private:
    int64_t busyUntil = INT64_MIN;
};

class SilenceFramer
{
public:
    // A receiver's buffer: bytes past this many without a silence close the frame
    // (the slave then drops it as noise), so an endless stream cannot pile up.
    explicit SilenceFramer(qsizetype maxFrameBytes = 256) : maxFrameBytes(maxFrameBytes) {}

    // Bytes that follow each other on the wire, the first starting at firstStartNs.
    // A silence of the frame gap before them closes the frame gathered so far.
    void Arrive(const QByteArray& bytes, int64_t firstStartNs, const CharacterTiming& timing);
    // The oldest frame whose closing silence has passed by nowNs.
    std::optional<QByteArray> Take(int64_t nowNs);
    // Hands over the frame being gathered, silence or not (the line settings changed).
    QByteArray Flush();
    // When the next frame is complete if nothing more arrives; none when empty.
    std::optional<int64_t> FrameEndsAt() const;
    bool IsEmpty() const { return closed.empty() && gathering.isEmpty(); }

private:
    struct Frame
    {
        QByteArray bytes;
        int64_t endsAt = 0;
    };
    std::deque<Frame> closed;
    QByteArray gathering;
    int64_t lastByteEnd = 0;
    int64_t silenceNs = 0;
    qsizetype maxFrameBytes;
};
