/*
 * Adds up wire times in microseconds and rounds the sum up to milliseconds once, before the
 * allowance is added.
 */
#include "ReplyDeadline.h"

#include <algorithm>

namespace {
// Whole milliseconds, rounded up, of a span in microseconds.
int CeilMs(int64_t us) { return static_cast<int>((us + 999) / 1000); }
} // namespace

int ReplyAllowanceMs(int moduleDelayMs, int handOverMs) { return moduleDelayMs + handOverMs; }

int FirstByteDeadlineMs(qsizetype requestBytes, const LineShape& line, int allowanceMs)
{
    // 8 bytes of 10 bits at 9600 bit/s: 8334 + 3646 = 11980, so 12 ms plus the allowance.
    return CeilMs(CharactersUs(requestBytes, line) + FrameSilenceUs(line)) + allowanceMs;
}

int RestDeadlineMs(qsizetype missingBytes, const LineShape& line, int allowanceMs)
{
    // A negative count is taken as nothing missing.
    return CeilMs(CharactersUs(std::max<qsizetype>(0, missingBytes), line) + FrameSilenceUs(line)) + allowanceMs;
}

int FirstByteHandedOverMs(qsizetype requestBytes, const LineShape& line, int allowanceMs)
{
    return CeilMs(CharactersUs(requestBytes, line) + FrameSilenceUs(line) + CharactersUs(1, line)) + allowanceMs;
}

int DefaultReplyWaitMs(const LineShape& line, int handOverMs)
{
    // With the same line and a hand-over of 20 ms the sum is 4 + 10 + 20 = 34, so the floor of 200
    // applies.
    return std::max(kReplyWaitFloorMs,
                    CeilMs(FrameSilenceUs(line)) + ReplyAllowanceMs(kModuleReplyDelayMs, std::max(handOverMs, 0)));
}
