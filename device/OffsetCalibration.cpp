/*
 * Works out a channel's new offset in whole hundredths of a degree and turns offsets into text.
 * ComputeCalibration stops at the first input it cannot use, and the result keeps what was filled
 * in up to then.
 */
#include "OffsetCalibration.h"

#include "DecimalText.h"
#include "ReplyDecoder.h"
#include "ScaledText.h"

#include <algorithm>

namespace {

constexpr int64_t kOffsetMin = -32768;
constexpr int64_t kOffsetMax = 32767;

// total / count to the nearest integer, an exact half away from zero.
int64_t RoundedQuotient(int64_t total, int64_t count)
{
    const int64_t half = count / 2;
    return total >= 0 ? (total + half) / count : -((-total + half) / count);
}

} // namespace

CalibrationResult ComputeCalibration(const CalibrationInput& input)
{
    CalibrationResult r;
    const std::optional<int64_t> reference = ScaledDecimal(input.reference, 2);
    if (!reference) {
        r.error = CalibrationError::ReferenceNotNumber;
        return r;
    }
    r.reference = *reference;
    // Must come before the arithmetic below, which divides by the number of readings and
    // dereferences the lowest and highest.
    if (input.readings.isEmpty()) {
        r.error = CalibrationError::NoReadings;
        return r;
    }
    if (input.readings.contains(kTemperatureErrorValue)) {
        r.error = CalibrationError::SensorError;
        return r;
    }
    const int64_t scale = input.hundredths ? 1 : 10;
    int64_t total = 0;
    for (const int v : input.readings)
        total += v * scale;
    const auto [low, high] = std::minmax_element(input.readings.begin(), input.readings.end());
    r.mean = RoundedQuotient(total, input.readings.size());
    r.spread = (*high - *low) * scale;
    // With an offset of 20, a reference of 2500 and a mean of 2530 the new offset is -10.
    r.newOffset = input.currentOffset + r.reference - r.mean;
    if (r.newOffset < kOffsetMin || r.newOffset > kOffsetMax)
        r.error = CalibrationError::OutOfRange;
    return r;
}

QString OffsetText(int64_t offsetRegister)
{
    // Clamped first, so the cast to int loses nothing; 40000 is shown as 32767 would be.
    return ScaledText(static_cast<int>(std::clamp(offsetRegister, kOffsetMin, kOffsetMax)), 100);
}
