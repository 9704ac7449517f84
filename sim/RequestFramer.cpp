/*
 * Gathers received bytes in one buffer and cuts requests off its front. The caller appends with
 * the current time, then calls Take() until it returns none, since one read may hold several
 * requests. GapEndsAt() follows the same choice of timeout as Take(), so a change to one must be
 * made in both.
 */
#include "RequestFramer.h"

#include "ModbusSlave.h"
#include "Module1.h"

#include <algorithm>
#include <cmath>

qint64 FrameGapMs(const LineSettings& line)
{
    // If a character takes 8.33 ms, 29.2 is rounded up to 30; at 1.04 ms the result of 4 is raised
    // to 5.
    const auto gap = static_cast<qint64>(std::ceil(3.5 * SecondsPerCharacter(line) * 1000.0));
    return std::max<qint64>(gap, 5);
}

void RequestFramer::Append(const QByteArray& bytes, qint64 nowMs)
{
    if (bytes.isEmpty())
        return;
    buffer.append(bytes);
    lastByteMs = nowMs;
}

std::optional<QByteArray> RequestFramer::Take(qint64 nowMs)
{
    if (buffer.isEmpty())
        return std::nullopt;
    const auto length = ExpectedRequestLength(buffer);
    // On a line a bad CRC does not end the frame here; the bytes stay until the gap.
    if (length && *length <= buffer.size() &&
        (source == Source::Stream || CheckCRC(buffer, static_cast<int16_t>(*length)))) {
        QByteArray frame = buffer.first(*length);
        buffer.remove(0, *length);
        return frame;
    }
    if (source == Source::Stream && LengthWillTell()) {
        if (nowMs - lastByteMs >= kStalledRequestMs)
            return Flush(); // the client gave up on it
        return std::nullopt;
    }
    if (nowMs - lastByteMs >= gapMs || buffer.size() > kLongestRequest)
        return Flush(); // also a stream longer than any request: noise
    return std::nullopt;
}

QByteArray RequestFramer::Flush()
{
    QByteArray all;
    all.swap(buffer);
    return all;
}

std::optional<qint64> RequestFramer::GapEndsAt() const
{
    if (buffer.isEmpty())
        return std::nullopt;
    if (source == Source::Stream && LengthWillTell())
        return lastByteMs + kStalledRequestMs;
    return lastByteMs + gapMs;
}

bool RequestFramer::LengthWillTell() const
{
    if (buffer.size() < 2)
        return true; // the function is still to come
    const auto function = static_cast<uint8_t>(buffer[1]);
    return function == ModbusFunction::ReadHolding || function == ModbusFunction::WriteSingle ||
           function == ModbusFunction::WriteMultiple;
}
