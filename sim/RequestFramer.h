#pragma once
// Cuts the received byte stream into request frames. A frame ends as soon as the
// bytes form a complete request by length with a good CRC, or else when the line
// has been quiet for the inter-frame gap. Time is passed in, so this is pure.
//
// Over TCP a pause says nothing about where a request ends: there a request whose
// length its start tells ends at that length, good CRC or not, and a part of one
// waits for the rest (given up only after kStalledRequestMs of quiet). The gap
// still ends bytes whose length nobody knows (an unknown function).

#include "LineSettings.h"

#include <QByteArray>
#include <QtGlobal>
#include <optional>

// 3.5 character times, but never under 5 ms: a pseudo-terminal delivers bytes in
// bursts at the scheduler's whim, so the nominal gap at high rates is too tight.
qint64 FrameGapMs(const LineSettings& line);

inline constexpr qint64 kStalledRequestMs = 1000;

class RequestFramer
{
public:
    enum class Source { Line, Stream };

    explicit RequestFramer(qint64 gapMs = 5, Source source = Source::Line) : gapMs(gapMs), source(source) {}

    void SetGapMs(qint64 ms) { gapMs = ms; }
    void Append(const QByteArray& bytes, qint64 nowMs);
    std::optional<QByteArray> Take(qint64 nowMs);
    // Hands over whatever has been gathered, complete or not.
    QByteArray Flush();

    bool IsEmpty() const { return buffer.isEmpty(); }
    // When the gathered bytes will count as a frame if nothing more arrives.
    std::optional<qint64> GapEndsAt() const;

private:
    // Whether the bytes begin a request whose length they tell, once enough of it is there.
    bool LengthWillTell() const;

    QByteArray buffer;
    qint64 lastByteMs = 0;
    qint64 gapMs;
    Source source;
};
