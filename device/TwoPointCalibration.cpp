#include "TwoPointCalibration.h"

#include <cmath>

namespace {

constexpr double kKelvinAt0C = 273.15;

// A point's own faults, in the order an operator would mend them.
TwoPointError PointError(const CalibrationPoint& point)
{
    if (point.resistanceReadings.isEmpty())
        return TwoPointError::NoReadings;
    if (!std::isfinite(point.celsius) || point.celsius + kKelvinAt0C <= 0.0)
        return TwoPointError::TemperatureNotPhysical;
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

} // namespace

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
    const double separation = std::abs(first.celsius - second.celsius);
    if (separation == 0.0) {
        r.error = TwoPointError::SameTemperature;
        return r;
    }
    if (separation < kMinimumSeparationKelvin) {
        r.error = TwoPointError::PointsTooClose;
        return r;
    }
    if (r.meanOhms1 == r.meanOhms2) {
        r.error = TwoPointError::ResistanceUnchanged;
        return r;
    }
    const double inverse1 = 1.0 / (first.celsius + kKelvinAt0C);
    const double inverse2 = 1.0 / (second.celsius + kKelvinAt0C);
    r.bValue = std::log(r.meanOhms1 / r.meanOhms2) / (inverse1 - inverse2);
    if (!std::isfinite(r.bValue) || r.bValue < kBValueRegisterMin - 0.5 || r.bValue >= kBValueRegisterMax + 0.5) {
        r.error = TwoPointError::OutOfRange;
        return r;
    }
    r.bRegister = static_cast<int>(std::lround(r.bValue));
    return r;
}
