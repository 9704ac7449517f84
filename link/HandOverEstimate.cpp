/*
 * Turns request and reply times into a wait allowance, keeping the longest lateness seen, and
 * stores such estimates by device path.
 */
#include "HandOverEstimate.h"

#include "LowLatency.h"

#include <algorithm>

int64_t HandOverEstimate::LateUs(int64_t writtenUs, int64_t takenUs, qsizetype requestBytes, const LineShape& line)
{
    const int64_t onWireUs = CharactersUs(requestBytes, line) + FrameSilenceUs(line) + CharactersUs(1, line);
    return std::max<int64_t>(0, takenUs - writtenUs - onWireUs);
}

void HandOverEstimate::Observe(int64_t lateUs)
{
    longestUs = std::max(longestUs, std::max<int64_t>(0, lateUs));
    ++samples;
}

std::optional<int> HandOverEstimate::LateMs() const
{
    if (!Measured())
        return std::nullopt;
    // Rounds up so that no measured time is cut short: 2300 us gives 3 ms, 2000 us gives 2.
    return static_cast<int>((longestUs + 999) / 1000);
}

int HandOverEstimate::AllowanceMs(const AdapterFacts& facts, int firstGuessMs) const
{
    const std::optional<int> late = LateMs();
    if (!late)
        return firstGuessMs;
    // A merely assumed hand-over counts as 0, so it cannot outweigh a measurement.
    const int told = facts.handOverTold ? facts.handOverMs : 0;
    return std::max(*late + LowLatency::kSchedulingMarginMs, told);
}

// Unlike Of, this adds no entry; the pointer may dangle once the table grows or is cleared.
const HandOverEstimate* HandOverTable::Find(const QString& device) const
{
    const auto it = estimates.constFind(device);
    return it == estimates.constEnd() ? nullptr : &*it;
}
