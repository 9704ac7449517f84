#pragma once
// Two-point calibration of a channel's thermistor B value. At two reference
// temperatures the channel's resistance is read a few times; the B value of the
// beta equation R = R25 * exp(B * (1/T - 1/T25)) that passes through both points
// is B = ln(R1 / R2) / (1/T1 - 1/T2), T in kelvin. It needs nothing of the
// module's own formula beyond the meaning of its B register; R25 cancels out.

#include <QList>
#include <cstdint>
#include <optional>

enum class TwoPointError {
    None,
    NoReadings,             // a point has no resistance readings
    TemperatureNotPhysical, // a reference temperature at or below absolute zero
    SameTemperature,        // both references are the same temperature
    PointsTooClose,         // less than kMinimumSeparationKelvin apart
    SensorFault,            // a point's channel showed the failed-sensor value, or its
                            // resistance register is at its top (open or beyond 65534 ohm)
    ResistanceNotPositive,  // a resistance of 0 ohm (a shorted sensor)
    ResistanceUnchanged,    // the same mean resistance at both temperatures
    OutOfRange,             // B does not fit the register's 1..32767 (a negative B
                            // means the resistance rose with the temperature)
};

// Points closer than this give a B dominated by the resistance's reading noise:
// at 5 K apart a 1 ohm change in a 10 kOhm reading moves B by about 1.8.
inline constexpr double kMinimumSeparationKelvin = 5.0;
// The resistance register's top value: the module shows an open sensor, or a
// resistance it cannot hold, this way.
inline constexpr int kResistanceSaturated = 65535;
inline constexpr int kBValueRegisterMin = 1;
inline constexpr int kBValueRegisterMax = 32767;

struct CalibrationPoint
{
    double celsius = 0.0;          // the reference temperature
    QList<int> resistanceReadings; // the channel's resistance register, in ohm
    bool sensorFault = false;      // the channel's temperature showed the failed-sensor value
};

struct TwoPointResult
{
    TwoPointError error = TwoPointError::None;
    double meanOhms1 = 0.0;
    double meanOhms2 = 0.0;
    double bValue = 0.0; // as worked out, before rounding
    int bRegister = 0;   // rounded to the nearest integer; fits the register when error is None
};

// The mean of a point's readings in ohm; 0 for none.
double MeanResistance(const QList<int>& readings);

TwoPointResult ComputeBValue(const CalibrationPoint& first, const CalibrationPoint& second);

// What can be refused before any reading is taken: a reference at or below
// absolute zero (or not finite), then two references that are the same or too
// close. The second is optional: the first bath is checked alone.
TwoPointError ReferenceError(double firstCelsius, std::optional<double> secondCelsius = std::nullopt);

// A point's own faults (no readings, a reference not physical, a failed, open or
// shorted sensor), in the order an operator would mend them.
TwoPointError PointError(const CalibrationPoint& point);
