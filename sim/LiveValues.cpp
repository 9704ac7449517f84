/*
 * Derives sensor readings from elapsed seconds and the configuration alone, so equal arguments
 * give equal values, and turns them into register words. LiveReadingsAt supplies the true
 * temperatures. ModuleView swaps one for the temperature the module would compute, ready for
 * TemperatureRegister, while the resistance functions work from a reading's own temperature and
 * sensor data.
 */
#include "LiveValues.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr double kKelvinAt0C = 273.15;
// A full swing takes 2π times this, about 126 seconds.
constexpr double kDriftSecondsPerRadian = 20.0;
constexpr double kChannelPhase = 0.7; // radians between channel 1 and 2

// Rounds first and clamps after, so the cast cannot wrap. The L suffixes match lround's long, as
// std::clamp needs one type for all three arguments.
int16_t ClampToInt16(double value) { return static_cast<int16_t>(std::clamp(std::lround(value), -32768L, 32767L)); }

} // namespace

LiveReadings LiveReadingsAt(double secondsSinceStart, const LiveConfig& config)
{
    LiveReadings readings;
    for (std::size_t ch = 0; ch < readings.channel.size(); ++ch) {
        ChannelReading& reading = readings.channel[ch];
        reading.open = config.open[ch];
        reading.sensorB = config.sensorB[ch];
        reading.sensorR25 = config.sensorR25[ch];
        if (config.fixedCelsius) {
            reading.celsius = *config.fixedCelsius;
        } else {
            const double angle = secondsSinceStart / kDriftSecondsPerRadian;
            reading.celsius = 25.0 + 0.04 * std::sin(angle + kChannelPhase * static_cast<double>(ch));
        }
    }
    readings.moduleCelsius = config.fixedCelsius ? 30.0 : 30.0 + 0.2 * std::sin(secondsSinceStart / 90.0);
    return readings;
}

double NtcResistanceOhms(double celsius, double bValue)
{
    const double kelvin = celsius + kKelvinAt0C;
    return kR25Ohms * std::exp(bValue * (1.0 / kelvin - 1.0 / (25.0 + kKelvinAt0C)));
}

int16_t TemperatureRegister(const ChannelReading& reading, int16_t offsetHundredths, int scale)
{
    if (reading.open)
        return kOpenChannelTemperature;
    // With 25.04 °C, an offset of -50 and scale 10 this is 24.54 * 10, which rounds to 245.
    return ClampToInt16((reading.celsius + offsetHundredths / 100.0) * scale);
}

uint16_t ResistanceRegister(const ChannelReading& reading, double bValue)
{
    if (reading.open)
        return 65535;
    const double ohms = NtcResistanceOhms(reading.celsius, bValue) * (reading.sensorR25 / kR25Ohms);
    // Tested before rounding, because neither infinity nor a value above the range may reach the
    // cast.
    if (!std::isfinite(ohms) || ohms >= 65535.0)
        return 65535;
    return static_cast<uint16_t>(std::lround(std::max(ohms, 0.0)));
}

uint16_t SensorResistanceRegister(const ChannelReading& reading, uint16_t bRegister)
{
    return ResistanceRegister(reading, reading.sensorB.value_or(bRegister));
}

ChannelReading ModuleView(const ChannelReading& sensor, uint16_t bRegister)
{
    ChannelReading seen = sensor;
    const double b = static_cast<int16_t>(bRegister);
    // The module's formula is exact for a sensor that matches it; the shortcut
    // keeps the bath's temperature free of rounding noise.
    if (sensor.open || ((!sensor.sensorB || *sensor.sensorB == b) && sensor.sensorR25 == kR25Ohms))
        return seen;
    const double sensorB = sensor.sensorB.value_or(bRegister);
    const double ohms = NtcResistanceOhms(sensor.celsius, sensorB) * (sensor.sensorR25 / kR25Ohms);
    // The beta equation solved for T. A sensor with B 3950 at 50 °C, read with a register of 3435,
    // comes out near 54.1 °C.
    const double kelvin = 1.0 / (1.0 / (25.0 + kKelvinAt0C) + std::log(ohms / kR25Ohms) / b);
    if (b <= 0 || !std::isfinite(kelvin) || kelvin <= 0) {
        seen.open = true;
        return seen;
    }
    seen.celsius = kelvin - kKelvinAt0C;
    return seen;
}

int16_t ModuleTemperatureRegister(const LiveReadings& readings) { return ClampToInt16(readings.moduleCelsius * 10); }
