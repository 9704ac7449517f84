// Arbitrary reference texts, offsets and readings for the calibration
// arithmetic: never a crash; a result without error always fits the offset
// register and survives the trip through the offset box's text; the mean lies
// between the lowest and highest reading.
#include "FieldEncoding.h"
#include "OffsetCalibration.h"

#include <algorithm>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 4)
        return 0;
    CalibrationInput in;
    in.currentOffset = static_cast<int16_t>(data[0] << 8 | data[1]);
    in.hundredths = data[2] & 1;
    const size_t count = std::min<size_t>(data[3], (size - 4) / 2);
    for (size_t i = 0; i < count; ++i)
        in.readings << static_cast<int16_t>(data[4 + 2 * i] << 8 | data[5 + 2 * i]);
    const size_t textStart = 4 + 2 * count;
    in.reference =
        QString::fromUtf8(reinterpret_cast<const char*>(data + textStart), static_cast<qsizetype>(size - textStart));

    const CalibrationResult r = ComputeCalibration(in);
    if (r.error != CalibrationError::None)
        return 0;
    if (r.newOffset < -32768 || r.newOffset > 32767)
        std::abort();
    if (OffsetRegister(OffsetText(r.newOffset)) != std::optional<int>(static_cast<int>(r.newOffset)))
        std::abort();
    const int scale = in.hundredths ? 1 : 10;
    const auto [low, high] = std::minmax_element(in.readings.begin(), in.readings.end());
    if (r.mean < int64_t{*low} * scale || r.mean > int64_t{*high} * scale ||
        r.newOffset != in.currentOffset + r.reference - r.mean)
        std::abort();
    return 0;
}
