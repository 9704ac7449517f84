// Arbitrary temperatures and resistance readings for the two-point arithmetic:
// never a crash, and a result without error always fits the B register and
// passes through both points' mean resistances within its rounding.
#include "TwoPointCalibration.h"

#include <cmath>
#include <cstdlib>
#include <cstring>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    if (size < 2 * sizeof(double) + 2)
        return 0;
    CalibrationPoint points[2];
    std::memcpy(&points[0].celsius, data, sizeof(double));
    std::memcpy(&points[1].celsius, data + sizeof(double), sizeof(double));
    points[0].sensorFault = data[16] & 1;
    const size_t split = data[17];
    for (size_t i = 18; i + 1 < size; i += 2)
        points[(i - 18) / 2 < split ? 0 : 1].resistanceReadings << (data[i] << 8 | data[i + 1]);
    const TwoPointResult r = ComputeBValue(points[0], points[1]);
    if (r.error != TwoPointError::None)
        return 0;
    if (r.bRegister < kBValueRegisterMin || r.bRegister > kBValueRegisterMax || points[0].sensorFault)
        std::abort();
    // The beta equation with the unrounded B gives back the ratio of the means.
    const double k1 = points[0].celsius + 273.15, k2 = points[1].celsius + 273.15;
    const double ratio = std::exp(r.bValue * (1.0 / k1 - 1.0 / k2));
    if (std::abs(ratio - r.meanOhms1 / r.meanOhms2) > 1e-6 * (r.meanOhms1 / r.meanOhms2))
        std::abort();
    return 0;
}
