#include "LinePacer.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr uint32_t kFixedGapAboveBaud = 19200;
constexpr int64_t kFixedGapNs = 1750000;

} // namespace

CharacterTiming characterTiming(const LineSettings& line)
{
    const double characterNs = secondsPerCharacter(line) * 1e9;
    CharacterTiming timing;
    timing.characterNs = static_cast<int64_t>(std::llround(characterNs));
    timing.silenceNs =
        line.baud > kFixedGapAboveBaud ? kFixedGapNs : static_cast<int64_t>(std::llround(3.5 * characterNs));
    return timing;
}

std::vector<int64_t> LinePacer::send(qsizetype count, int64_t nowNs, int64_t characterNs)
{
    std::vector<int64_t> ends;
    ends.reserve(static_cast<size_t>(std::max<qsizetype>(count, 0)));
    int64_t start = std::max(nowNs, m_busyUntil);
    for (qsizetype i = 0; i < count; ++i) {
        start += characterNs;
        ends.push_back(start);
    }
    if (count > 0)
        m_busyUntil = start;
    return ends;
}

void SilenceFramer::arrive(const QByteArray& bytes, int64_t firstStartNs, const CharacterTiming& timing)
{
    if (bytes.isEmpty())
        return;
    if (!m_open.isEmpty() && firstStartNs - m_lastByteEnd >= m_silenceNs)
        m_closed.push_back({flush(), m_lastByteEnd + m_silenceNs});
    if (m_open.isEmpty())
        m_silenceNs = timing.silenceNs;
    m_open.append(bytes);
    m_lastByteEnd = firstStartNs + bytes.size() * timing.characterNs;
    if (m_open.size() > m_maxFrameBytes)
        m_closed.push_back({flush(), m_lastByteEnd});
}

std::optional<QByteArray> SilenceFramer::take(int64_t nowNs)
{
    if (!m_closed.empty() && m_closed.front().endsAt <= nowNs) {
        QByteArray frame = std::move(m_closed.front().bytes);
        m_closed.pop_front();
        return frame;
    }
    if (m_closed.empty() && !m_open.isEmpty() && nowNs >= m_lastByteEnd + m_silenceNs)
        return flush();
    return std::nullopt;
}

QByteArray SilenceFramer::flush()
{
    QByteArray all;
    all.swap(m_open);
    return all;
}

std::optional<int64_t> SilenceFramer::frameEndsAt() const
{
    if (!m_closed.empty())
        return m_closed.front().endsAt;
    if (!m_open.isEmpty())
        return m_lastByteEnd + m_silenceNs;
    return std::nullopt;
}
