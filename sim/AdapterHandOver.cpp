#include "AdapterHandOver.h"

#include <algorithm>

void AdapterHandOver::receive(char byte, int64_t ns)
{
    // The wire delivers in order; a time before the last one is taken as that time.
    if (!m_waiting.empty())
        ns = std::max(ns, m_waiting.back().ns);
    m_waiting.push_back({ns, byte});
}

std::optional<int64_t> AdapterHandOver::nextHandOverAt() const
{
    if (m_waiting.empty())
        return std::nullopt;
    const int64_t timerRunsOut = m_waiting.front().ns + m_latencyNs;
    if (m_waiting.size() >= size_t(kPacketBytes))
        return std::min(timerRunsOut, m_waiting[size_t(kPacketBytes) - 1].ns);
    return timerRunsOut;
}

std::vector<QByteArray> AdapterHandOver::take(int64_t nowNs)
{
    std::vector<QByteArray> packets;
    for (auto at = nextHandOverAt(); at && *at <= nowNs; at = nextHandOverAt()) {
        QByteArray packet;
        while (!m_waiting.empty() && m_waiting.front().ns <= *at && packet.size() < kPacketBytes) {
            packet.append(m_waiting.front().byte);
            m_waiting.pop_front();
        }
        packets.push_back(packet);
    }
    return packets;
}
