/*
 * Turns counts of characters into whole microseconds for a given line. BitsPerCharacter gives the
 * length of one character and CeilUs divides by the rate; the two silences bypass CeilUs above
 * 19200 bit/s.
 */
#include "LineTiming.h"

#include <algorithm>
#include <cmath>

namespace {
// Above this rate the silences are fixed instead of counted in characters.
constexpr int kFixedSilencesAbove = 19200;
constexpr int64_t kFixedFrameSilenceUs = 1750;
constexpr int64_t kFixedCharacterGapUs = 750;

int64_t CeilUs(double characters, const LineShape& line)
{
    // The lower limit of 1 keeps a rate of 0 from dividing by zero. 3.5 characters of 10 bits at
    // 9600 bit/s are 3645.83, so 3646.
    return static_cast<int64_t>(std::ceil(1e6 * characters * BitsPerCharacter(line) / std::max(line.baud, 1)));
}
} // namespace

double BitsPerCharacter(bool parityBit, LineCode::StopBits stopBits)
{
    double bits = 1 + 8 + (parityBit ? 1 : 0);
    switch (stopBits) {
    case LineCode::StopBits::One: bits += 1; break;
    case LineCode::StopBits::OneAndHalf: bits += 1.5; break;
    case LineCode::StopBits::Two: bits += 2; break;
    }
    return bits;
}

double BitsPerCharacter(const LineShape& line) { return BitsPerCharacter(line.parityBit, line.stopBits); }

int64_t CharactersUs(qsizetype n, const LineShape& line) { return CeilUs(static_cast<double>(n), line); }

int64_t FrameSilenceUs(const LineShape& line)
{
    // 19200 itself is still counted: 10-bit characters give 1823.
    return line.baud > kFixedSilencesAbove ? kFixedFrameSilenceUs : CeilUs(3.5, line);
}

int64_t CharacterGapUs(const LineShape& line)
{
    return line.baud > kFixedSilencesAbove ? kFixedCharacterGapUs : CeilUs(1.5, line);
}
