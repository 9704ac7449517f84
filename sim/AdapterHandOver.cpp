/*
 * Turns single bytes with arrival times into the packets a computer would see. Receive queues
 * them, NextHandOverAt works out when the front of the queue is due, and Take removes what is due.
 */
#include "AdapterHandOver.h"

#include <algorithm>

void AdapterHandOver::Receive(char byte, int64_t ns)
{
    // The wire delivers in order; a time before the last one is taken as that time.
    if (!waiting.empty())
        ns = std::max(ns, waiting.back().ns);
    waiting.push_back({ns, byte});
}

std::optional<int64_t> AdapterHandOver::NextHandOverAt() const
{
    if (waiting.empty())
        return std::nullopt;
    const int64_t timerRunsOut = waiting.front().ns + latencyNs;
    if (waiting.size() >= size_t(kPacketBytes))
        return std::min(timerRunsOut, waiting[size_t(kPacketBytes) - 1].ns);
    return timerRunsOut;
}

std::vector<QByteArray> AdapterHandOver::Take(int64_t nowNs)
{
    std::vector<QByteArray> packets;
    // Each packet is cut at its own due time, not at nowNs, so a late call gives the same packets
    // as punctual ones.
    for (auto at = NextHandOverAt(); at && *at <= nowNs; at = NextHandOverAt()) {
        QByteArray packet;
        while (!waiting.empty() && waiting.front().ns <= *at && packet.size() < kPacketBytes) {
            packet.append(waiting.front().byte);
            waiting.pop_front();
        }
        packets.push_back(packet);
    }
    return packets;
}
