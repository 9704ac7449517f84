#pragma once
// What one station did on the line: how many requests went to it, how many got
// a reply, none, a damaged one or a refusal, and how long its replies took,
// from the end of the request to the first byte of the reply.

#include <QtGlobal>
#include <algorithm>
#include <optional>

struct StationStats
{
    int requests = 0;
    int replies = 0;    // requests that got at least one frame back (an echo aside)
    int noReply = 0;    // requests that got nothing back within the reply limit
    int damaged = 0;    // frames that failed the check (CRC, length, station, function, count)
    int exceptions = 0; // refusals (exception replies)
    int timedReplies = 0;
    qint64 totalReplyMs = 0;
    std::optional<int> minReplyMs, maxReplyMs;

    void AddReplyTime(int ms)
    {
        ++timedReplies;
        totalReplyMs += ms;
        minReplyMs = minReplyMs ? std::min(*minReplyMs, ms) : ms;
        maxReplyMs = maxReplyMs ? std::max(*maxReplyMs, ms) : ms;
    }
    // The mean reply time, rounded to the millisecond; none before the first reply.
    std::optional<int> MeanReplyMs() const
    {
        if (timedReplies == 0)
            return std::nullopt;
        return static_cast<int>((totalReplyMs + timedReplies / 2) / timedReplies);
    }
    bool operator==(const StationStats&) const = default;
};
