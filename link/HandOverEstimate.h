#pragma once
// How late a port's replies are handed over, measured from its own first replies
// instead of assumed: the time from a request's last byte on the wire until the
// reply's first byte was taken, less the module's 3.5-character frame end and
// that byte's wire time. What is left is the module's own delay and
// the adapter's hand-over together; the longest of them is kept. An adapter that
// tells its hand-over (FTDI's latency timer) sets the least that is allowed: a
// measured reply may have met a timer just running out.
//
// HandOverTable keeps one estimate per device path for a run (a scan, a
// command-line session): a master that opens a port again starts from what was
// measured there.

#include "Line.h"
#include "LineTiming.h"

#include <QHash>
#include <QString>
#include <cstdint>
#include <optional>

class HandOverEstimate
{
public:
    // Replies measured before the estimate is trusted.
    static constexpr int kSamplesNeeded = 1;

    // How late a reply's first byte was taken beyond its wire time, in
    // microseconds (never below 0): the request written at writtenUs, the first
    // piece of the reply taken at takenUs. An adapter sends a piece a while after
    // its first byte came in, so the piece's first byte is what is timed.
    static int64_t LateUs(int64_t writtenUs, int64_t takenUs, qsizetype requestBytes, const LineShape& line);

    void Observe(int64_t lateUs);
    void Reset() { *this = {}; }
    bool Measured() const { return samples >= kSamplesNeeded; }
    int Samples() const { return samples; }
    int64_t LongestUs() const { return longestUs; }
    // The longest measured, rounded up to whole milliseconds; none before a measure.
    std::optional<int> LateMs() const;
    // The module's delay and the hand-over to allow beyond the wire time, in ms:
    // the measured figure and the scheduling margin, never less than what the
    // adapter told; before a measure, firstGuessMs.
    int AllowanceMs(const AdapterFacts& facts, int firstGuessMs) const;

private:
    int samples = 0;
    int64_t longestUs = 0;
};

class HandOverTable
{
public:
    // The estimate of device, made on first use.
    HandOverEstimate& Of(const QString& device) { return estimates[device]; }
    const HandOverEstimate* Find(const QString& device) const;
    void Clear() { estimates.clear(); }

private:
    QHash<QString, HandOverEstimate> estimates;
};
