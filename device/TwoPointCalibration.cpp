/*
 * Works out a B value from resistance readings taken at two reference temperatures. Each point is
 * checked alone first, then the two temperatures against each other, then the mean resistances,
 * and the first failure is the one reported. The means may already be filled in when an error
 * comes back, but the register value is set only on success.
 */
#include "TwoPointCalibration.h"

#include <cmath>

namespace {

constexpr double kKelvinAt0C = 273.15;

// Above absolute zero, because the kelvin value is a divisor later.
bool Physical(double celsius) { return std::isfinite(celsius) && celsius + kKelvinAt0C > 0.0; }

} // namespace

// Without a second temperature only the first is checked, so a reference can be judged before the
// other is known.
TwoPointError ReferenceError(double firstCelsius, std::optional<double> secondCelsius)
{
    if (!Physical(firstCelsius) || (secondCelsius && !Physical(*secondCelsius)))
        return TwoPointError::TemperatureNotPhysical;
    if (!secondCelsius)
        return TwoPointError::None;
    const double separation = std::abs(firstCelsius - *secondCelsius);
    if (separation == 0.0)
        return TwoPointError::SameTemperature;
    if (separation < kMinimumSeparationKelvin)
        return TwoPointError::PointsTooClose;
    return TwoPointError::None;
}

TwoPointError PointError(const CalibrationPoint& point)
{
    if (point.resistanceReadings.isEmpty())
        return TwoPointError::NoReadings;
    if (!Physical(point.celsius))
        return TwoPointError::TemperatureNotPhysical;
    // One saturated reading fails the whole point instead of being averaged in, and takes
    // precedence over a reading of zero or less.
    if (point.sensorFault || point.resistanceReadings.contains(kResistanceSaturated))
        return TwoPointError::SensorFault;
    for (const int ohms : point.resistanceReadings) {
        if (ohms <= 0)
            return TwoPointError::ResistanceNotPositive;
        if (ohms > kResistanceSaturated)
            return TwoPointError::SensorFault;
    }
    return TwoPointError::None;
}

double MeanResistance(const QList<int>& readings)
{
    if (readings.isEmpty())
        return 0.0;
    double total = 0.0;
    for (const int ohms : readings)
        total += ohms;
    return total / static_cast<double>(readings.size());
}

TwoPointResult ComputeBValue(const CalibrationPoint& first, const CalibrationPoint& second)
{
    TwoPointResult r;
    for (const CalibrationPoint* point : {&first, &second}) {
        r.error = PointError(*point);
        if (r.error != TwoPointError::None)
            return r;
    }
    r.meanOhms1 = MeanResistance(first.resistanceReadings);
    r.meanOhms2 = MeanResistance(second.resistanceReadings);
    r.error = ReferenceError(first.celsius, second.celsius);
    if (r.error != TwoPointError::None)
        return r;
    if (r.meanOhms1 == r.meanOhms2) {
        r.error = TwoPointError::ResistanceUnchanged;
        return r;
    }
    // 10000 ohms at 25 degrees and 3600 at 50 give ln(2.778) / (1/298.15 - 1/323.15), about 3937.
    // Swapping the points flips both signs and leaves the result unchanged.
    const double inverse1 = 1.0 / (first.celsius + kKelvinAt0C);
    const double inverse2 = 1.0 / (second.celsius + kKelvinAt0C);
    r.bValue = std::log(r.meanOhms1 / r.meanOhms2) / (inverse1 - inverse2);
    // The limits lie half a unit outside the register's range because rounding follows; the upper
    // one is excluded, as it would round past the maximum.
    if (!std::isfinite(r.bValue) || r.bValue < kBValueRegisterMin - 0.5 || r.bValue >= kBValueRegisterMax + 0.5) {
        r.error = TwoPointError::OutOfRange;
        return r;
    }
    r.bRegister = static_cast<int>(std::lround(r.bValue));
    return r;
}
