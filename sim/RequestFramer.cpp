#include "RequestFramer.h"

#include "ModbusSlave.h"
#include "Module1.h"

#include <algorithm>
#include <cmath>

qint64 frameGapMs(const LineSettings& line)
{
    const auto gap = static_cast<qint64>(std::ceil(3.5 * secondsPerCharacter(line) * 1000.0));
    return std::max<qint64>(gap, 5);
}

void RequestFramer::append(const QByteArray& bytes, qint64 nowMs)
{
    if (bytes.isEmpty())
        return;
    m_buffer.append(bytes);
    m_lastByteMs = nowMs;
}

std::optional<QByteArray> RequestFramer::take(qint64 nowMs)
{
    if (m_buffer.isEmpty())
        return std::nullopt;
    const auto length = expectedRequestLength(m_buffer);
    if (length && *length <= m_buffer.size() && CheckCRC(m_buffer, static_cast<int16_t>(*length))) {
        QByteArray frame = m_buffer.first(*length);
        m_buffer.remove(0, *length);
        return frame;
    }
    if (nowMs - m_lastByteMs >= m_gapMs || m_buffer.size() > kLongestRequest)
        return flush(); // also a stream longer than any request: noise
    return std::nullopt;
}

QByteArray RequestFramer::flush()
{
    QByteArray all;
    all.swap(m_buffer);
    return all;
}

std::optional<qint64> RequestFramer::gapEndsAt() const
{
    if (m_buffer.isEmpty())
        return std::nullopt;
    return m_lastByteMs + m_gapMs;
}
